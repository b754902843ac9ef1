#include "support/open_plot.h"

#include "support/capture.h"
#include "support/record.h"
#include "vexlar.h"

void OpenPlotTest::SetUp()
{
    metafl("VIRT");
    capture_stdout([] { vxlini(); });
    errmod("PROT", "OFF");
    s = record_at_level(1);
}

void OpenPlotTest::TearDown() { capture_stdout([] { vxlfin(); }); }

/*
 * Opens plots on the virtual device for tests, capturing what vxlini and vxlfin print so that it
 * stays out of the test output.
 */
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

void open_unit_box3d()
{
    metafl("VIRT");
    imgfmt("RGB");
    capture_stdout([] { vxlini(); });
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
}

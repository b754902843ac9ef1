// A test that runs inside a plot open on the virtual device: the record at
// level 1, warnings shown, the protocol off; the plot ends after the test.
#ifndef VEXLAR_TESTS_SUPPORT_OPEN_PLOT_H
#define VEXLAR_TESTS_SUPPORT_OPEN_PLOT_H

#include <gtest/gtest.h>

struct PlotState;

class OpenPlotTest : public ::testing::Test {
protected:
    PlotState *s = nullptr;
    void SetUp() override;
    void TearDown() override;
};

// Starts a plot on the virtual device with an RGB picture and a 3D axis
// system of -1..1 on every axis without axes, so that user and absolute 3D
// coordinates agree: the frame in which the tests measure 3D objects.
void open_unit_box3d();

#endif

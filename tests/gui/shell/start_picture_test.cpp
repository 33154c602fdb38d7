#include <gtest/gtest.h>

#include <string>

#include "app/widgets.h"
#include "support/gui_fixture.h"

namespace w = tarvek::app::w;
using tarvek::testing::GuiFixture;

namespace {

class StartPicture : public GuiFixture {};

// The picture fills the inside of the shown notebook page exactly (the pane
// less its sunken border on each side): neither cut off nor framed by a gap.
TEST_F(StartPicture, FillsTheInsideOfThePageExactly) {
  call({"update"});
  const int border = std::stoi(option(w::graph1, "-borderwidth"));
  const int inner_w = std::stoi(call({"winfo", "width", w::graph1})) - 2 * border;
  const int inner_h = std::stoi(call({"winfo", "height", w::graph1})) - 2 * border;
  ASSERT_GT(inner_w, 1) << "the page is not laid out";
  EXPECT_EQ(std::stoi(call({"image", "width", w::img_graph_interpr})), inner_w);
  EXPECT_LE(std::stoi(call({"image", "height", w::img_graph_interpr})), inner_h);
  EXPECT_EQ(call({"winfo", "width", w::graph1_picture}), std::to_string(inner_w));
}

}  // namespace

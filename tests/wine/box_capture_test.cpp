// The box capture itself, on boxes this program shows: what the other tests learn
// about the library's boxes is only as good as this.
#include "tests/wine/harness/suite.h"

namespace {

TEST_F(WineTest, BoxCaptureReadsTextCaptionOwnerAndStyle) {
    const UINT styles[] = {MB_OK,
                           MB_OKCANCEL,
                           MB_OK | MB_ICONEXCLAMATION,
                           MB_OKCANCEL | MB_ICONHAND,
                           MB_OK | MB_ICONASTERISK,
                           MB_OK | MB_SYSTEMMODAL};
    for (UINT style : styles) {
        SCOPED_TRACE(style);
        wine_host::ClearBoxes();
        EXPECT_EQ(IDOK, MessageBoxA(ownerWindow, "first line\n\nthird line", "Some caption", style));
        ASSERT_EQ(1u, wine_host::CapturedBoxes().size());
        const wine_host::CapturedBox& box = wine_host::CapturedBoxes()[0];
        EXPECT_EQ("first line\n\nthird line", box.text);
        EXPECT_EQ("Some caption", box.caption);
        EXPECT_EQ(ownerWindow, box.owner);
        EXPECT_EQ(box.style, style);
    }
}

TEST_F(WineTest, BoxCaptureRunsEachActionWhileItsBoxIsOpen) {
    std::vector<bool> boxOpenDuringAction;
    for (int i = 0; i < 2; ++i)
        wine_host::BoxActions().push_back(
            [&boxOpenDuringAction] { boxOpenDuringAction.push_back(FindWindowA("#32770", "Numbered") != nullptr); });
    MessageBoxA(nullptr, "one", "Numbered", MB_OK);
    MessageBoxA(nullptr, "two", "Numbered", MB_OK);
    MessageBoxA(nullptr, "three", "Numbered", MB_OK);  // no action of its own
    EXPECT_EQ(std::vector<bool>({true, true}), boxOpenDuringAction);
    ASSERT_EQ(3u, wine_host::CapturedBoxes().size());
    EXPECT_EQ("three", wine_host::CapturedBoxes()[2].text);
    EXPECT_EQ(nullptr, wine_host::CapturedBoxes()[2].owner);
}

}  // namespace

// OText on real font metrics: measuring and auto-size, character geometry, scrolling and drawing.
#include "GraphTest.h"
#include "canvas/Primitives.h"
#include "graph/Otext.h"

using graphtest::GraphTest;

namespace {

// W(n): the measured width of the first n characters, as OText measures them.
float Prefix(OWindow* window, const OText& text, int n) {
    return n == 0 ? 0.0f : static_cast<float>(TextWidth(window, text.text.substr(0, n).c_str(), text.style));
}

}  // namespace

TEST_F(GraphTest, TextMeasuresItselfWhenAttached) {
    auto* text = new OText("Play");
    EXPECT_EQ(text->w, 0);
    EXPECT_EQ(text->h, 0);
    window->AddObject(text);
    const int width = TextWidth(window, "Play", text->style);
    ASSERT_GT(width, 0);
    EXPECT_EQ(text->w, width);
    EXPECT_EQ(text->h, TextHeight(window, "Play", text->style));
    EXPECT_GT(text->h, 0);

    // A new string is measured at once and redrawn: hide of the old place, show of the new one.
    window->notices.clear();
    text->SetText("Play again");
    EXPECT_EQ(text->w, TextWidth(window, "Play again", text->style));
    ASSERT_EQ(window->notices.size(), 2u);
    EXPECT_EQ(window->notices[0].kind, OGraph::kHide);
    EXPECT_EQ(window->notices[0].rect.right, width);
    EXPECT_EQ(window->notices[1].kind, OGraph::kShow);
    EXPECT_EQ(window->notices[1].rect.right, text->w);
    text->SetText(nullptr);
    EXPECT_STREQ(text->GetText(), "");
    EXPECT_EQ(text->w, 0);

    // Without auto-size the size stays where it is set.
    auto* fixed = new OText("x");
    fixed->autoSize = false;
    fixed->SetSize(200, 40, 0);
    window->AddObject(fixed);
    EXPECT_EQ(fixed->w, 200);
    EXPECT_GT(fixed->textWidth, 0);
}

TEST_F(GraphTest, TextCharacterGeometry) {
    auto* text = new OText("abc");
    EXPECT_EQ(text->CharAt(5), 0);  // no window yet
    EXPECT_EQ(text->CharBox(1), (ORECT{0, 0, 0, 0}));
    window->AddObject(text);
    const float w1 = Prefix(window, *text, 1), w2 = Prefix(window, *text, 2), w3 = Prefix(window, *text, 3);
    EXPECT_EQ(text->CharBox(0), (ORECT{0, 0, w1, text->h}));
    EXPECT_EQ(text->CharBox(1), (ORECT{w1, 0, w2, text->h}));
    EXPECT_EQ(text->CharBox(3), (ORECT{w3, 0, w3, text->h}));  // zero-width box at the end
    EXPECT_EQ(text->CharBox(-1), (ORECT{0, 0, 0, text->h}));
    struct Case {
        float x;
        int index;
    };
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{w1 - 0.5f, 0}, Case{w1, 1}, Case{w2 + 0.5f, 2},
                          Case{w3, 3}, Case{w3 + 100, 3}})
        EXPECT_EQ(text->CharAt(c.x), c.index) << "x = " << c.x;
}

TEST_F(GraphTest, TextScrollsFromItsFirstVisibleCharacter) {
    auto* text = new OText("abcdef");
    text->SetFirstVisible(2);  // no window: ignored
    EXPECT_EQ(text->FirstVisible(), 0);
    window->AddObject(text);
    const float w2 = Prefix(window, *text, 2), w3 = Prefix(window, *text, 3), w4 = Prefix(window, *text, 4);
    for (int ignored : {-1, 6, 7}) {
        text->SetFirstVisible(ignored);
        EXPECT_EQ(text->FirstVisible(), 0) << ignored;
    }
    window->notices.clear();
    text->SetFirstVisible(2);
    EXPECT_EQ(text->FirstVisible(), 2);
    EXPECT_EQ(window->notices.size(), 2u);  // hidden and shown again
    EXPECT_EQ(text->CharBox(2).left, 0);
    EXPECT_EQ(text->CharBox(3), (ORECT{w3 - w2, 0, w4 - w2, text->h}));
    EXPECT_EQ(text->CharAt(0), 2);
    EXPECT_EQ(text->CharAt(w3 - w2), 3);

    // The last character that ends inside the width.
    text->autoSize = false;
    text->SetSize(w4 - w2 + 1, text->h, 0);
    EXPECT_EQ(text->LastVisible(), 3);
    text->SetSize(1, text->h, 0);
    EXPECT_EQ(text->LastVisible(), 0);  // none fits
}

TEST_F(GraphTest, TextDrawsInItsColourInsideItsRectangleOnly) {
    auto* text = new OText("Wm");
    text->style.colour = 0x0000FF;  // red (red in the low byte)
    text->style.height = 24;
    text->SetPosition(20, 10, 0);
    window->AddObject(text);
    window->Redraw();
    int inked = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            const std::uint32_t p = Pixel(x, y);
            const bool inside = x >= 20 && x < 20 + text->w && y >= 10 && y < 10 + text->h;
            if (p != 0) {
                EXPECT_TRUE(inside) << x << "," << y;
                EXPECT_EQ(p & 0x00FFFF, 0u) << "only red ink";
                ++inked;
            }
        }
    EXPECT_GT(inked, 20);

    // Scrolled past its text it draws nothing.
    auto* scrolled = new OText("ab");
    window->AddObject(scrolled);
    scrolled->SetPosition(200, 100, 0);
    scrolled->firstVisible = 5;
    window->Redraw();
    for (int x = 200; x < 240; ++x) EXPECT_EQ(Pixel(x, 110), 0u);
}

TEST_F(GraphTest, TextCloneCarriesTextAndStyle) {
    auto* text = new OText("Levels");
    text->style.height = 20;
    text->style.weight = 700;
    auto* clone = dynamic_cast<OText*>(text->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetText(), "Levels");
    EXPECT_EQ(clone->style.height, 20);
    EXPECT_EQ(clone->style.weight, 700);
    window->AddObject(clone);
    EXPECT_EQ(clone->w, TextWidth(window, "Levels", text->style));
    OGraph::Destroy(clone);
    EXPECT_FALSE(OGraph::IsAlive(text));  // released with its last clone
}

// The paragraph layout: word splitting, filling lines inside the margins, and the three alignments.
#include "GraphTest.h"
#include "canvas/Primitives.h"
#include "graph/Olongtext.h"
#include "graph/Otext.h"

using graphtest::GraphTest;

namespace {

// The texts added to the window since index `from`.
std::vector<OText*> WordsFrom(OWindow* window, std::size_t from) {
    std::vector<OText*> words;
    for (std::size_t i = from; i < window->objects.size(); ++i)
        if (auto* t = dynamic_cast<OText*>(window->objects[i])) words.push_back(t);
    return words;
}

}  // namespace

TEST_F(GraphTest, FlowInitialState) {
    gw::graph::TextFlow flow;
    InitTextFlow(flow, window);
    EXPECT_EQ(flow.penX, 0);
    EXPECT_EQ(flow.penY, 0);
    EXPECT_EQ(flow.right, 400);
    EXPECT_EQ(flow.alignment, gw::graph::kFlowLeft);
    EXPECT_STREQ(flow.style.faceName, "Arial");
    EXPECT_EQ(flow.style.height, 18);
    SetMargins(flow, 20, 220);
    EXPECT_EQ(flow.penX, 20);
    EXPECT_EQ(flow.left, 20);
    EXPECT_EQ(flow.right, 220);
    FlowText(flow, "");
    EXPECT_TRUE(window->objects.empty());
    EXPECT_EQ(flow.penX, 20);
    EXPECT_EQ(flow.penY, 0);
}

TEST_F(GraphTest, FlowWrapsWordByWordAndAligns) {
    gw::graph::TextFlow probe;
    InitTextFlow(probe, window);
    const int word = TextWidth(window, "mm ", probe.style);
    const int line = TextHeight(window, "mm ", probe.style);
    ASSERT_GT(word, 0);
    // Room for exactly four words: the fourth ends at the right limit and still fits.
    const int left = 20, right = 20 + 4 * word;
    struct Case {
        std::int32_t alignment;
        int firstShift, secondShift;
    };
    const int slack = right - (left + word);
    for (const Case& c : {Case{gw::graph::kFlowLeft, 0, 0}, Case{gw::graph::kFlowCentre, 0, slack / 2},
                          Case{gw::graph::kFlowRight, 0, slack}, Case{7, 0, slack}}) {
        const std::size_t before = window->objects.size();
        gw::graph::TextFlow flow;
        InitTextFlow(flow, window);
        SetMargins(flow, left, right);
        flow.penY = 30;
        flow.alignment = c.alignment;
        FlowText(flow, "mm mm mm mm mm");
        const std::vector<OText*> words = WordsFrom(window, before);
        ASSERT_EQ(words.size(), 5u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(words[i]->relX, left + i * word + c.firstShift)
                << "alignment " << c.alignment << " word " << i;
            EXPECT_EQ(words[i]->relY, 30);
            EXPECT_STREQ(words[i]->GetText(), "mm ");
        }
        EXPECT_EQ(words[4]->relX, left + c.secondShift) << "alignment " << c.alignment;
        EXPECT_EQ(words[4]->relY, 30 + line);
        EXPECT_EQ(flow.penX, left);
        EXPECT_EQ(flow.penY, 30 + 2 * line);
    }
}

TEST_F(GraphTest, FlowMakesOneWordPerSeparator) {
    gw::graph::TextFlow flow;
    InitTextFlow(flow, window);
    FlowText(flow, "a  b\nc\xE9t\xE9");
    const std::vector<OText*> words = WordsFrom(window, 0);
    ASSERT_EQ(words.size(), 4u);
    EXPECT_STREQ(words[0]->GetText(), "a ");
    EXPECT_STREQ(words[1]->GetText(), " ");
    EXPECT_STREQ(words[2]->GetText(), "b ");
    EXPECT_STREQ(words[3]->GetText(), "c\xE9t\xE9 ");  // bytes above 127 are never separators
    // A line feed is only a space: everything stays on the first line.
    for (OText* w : words) EXPECT_EQ(w->relY, 0);
}

TEST_F(GraphTest, FlowMovesAWordTooWideForTheLineDownAndLetsItOverhang) {
    gw::graph::TextFlow flow;
    InitTextFlow(flow, window);
    SetMargins(flow, 10, 30);
    flow.alignment = gw::graph::kFlowCentre;
    FlowText(flow, "Wonderfully");
    const std::vector<OText*> words = WordsFrom(window, 0);
    ASSERT_EQ(words.size(), 1u);
    const int h = static_cast<int>(words[0]->h);
    EXPECT_EQ(words[0]->relY, h);  // the first line stays empty
    // Centred with a negative slack: it moves left by half of what it overhangs.
    const int slack = 30 - (10 + static_cast<int>(words[0]->w));
    EXPECT_EQ(words[0]->relX, 10 + slack / 2);
    EXPECT_EQ(flow.penY, 2 * h);

    // A short word under centring sits in the middle of the margins.
    const std::size_t before = window->objects.size();
    SetMargins(flow, 100, 300);
    FlowText(flow, "hi");
    OText* hi = WordsFrom(window, before).at(0);
    EXPECT_EQ(hi->relX, 100 + (200 - static_cast<int>(hi->w)) / 2);
}

// OEdit: typing, caret keys, deletion, the caption inset, horizontal scrolling and the caret clip.
#include <string>
#include <vector>

#include "ControlTest.h"

namespace hl = gw::headless;
using controltest::ControlTest;

namespace {

class EditTest : public ControlTest {
protected:
    // A focused 200 x 30 field at (20, 20), made as the result window makes its name field.
    OEdit* AddEdit(const char* text = "") {
        auto* edit = new OEdit;
        edit->MakeEdit(text, "CLP\\edit.clp", 0, 1, 2, true, OEdit::kDefaultClip);
        edit->SetPosition(20, 20, 0);
        window->AddObject(edit);
        Move(30, 30);  // hovering focuses
        EXPECT_EQ(window->focus, edit);
        return edit;
    }
    static const char* Text(OEdit* edit) { return edit->GetText(); }
    // The caret's x inside the caption, where the caret clip stands.
    static float CaretX(OEdit* edit) { return edit->CaretClip()->relX - edit->Caption()->relX; }
};

TEST_F(EditTest, TypedCharactersGoInAtTheCaret) {
    OEdit* edit = AddEdit();
    Type("ab");
    Key(OEdit::kKeyHome);
    Type("c");
    EXPECT_STREQ(Text(edit), "cab");
    EXPECT_EQ(edit->Caret(), 1);

    // Control characters are never inserted; characters from 128 on are.
    Type(std::string("\t\r\b\x1b", 4));
    Type("\xe9\xff");
    EXPECT_STREQ(Text(edit),
                 "c\xe9\xff"
                 "ab");
    EXPECT_EQ(edit->Caret(), 3);
}

TEST_F(EditTest, AFullFieldRefusesFurtherCharacters) {
    OEdit* edit = AddEdit();
    edit->maxLength = 3;
    Type("abcde");
    EXPECT_STREQ(Text(edit), "abc");
    EXPECT_EQ(edit->Caret(), 3);
    Key(OEdit::kKeyHome);
    Type("x");
    EXPECT_STREQ(Text(edit), "abc");
    EXPECT_EQ(edit->Caret(), 0);
    // Room again after a deletion; a longer text from the owner is cut.
    Key(OEdit::kKeyDelete);
    Type("x");
    EXPECT_STREQ(Text(edit), "xbc");
    edit->SetText("longer");
    EXPECT_STREQ(Text(edit), "lon");
}

TEST_F(EditTest, CaretKeysAndDeletion) {
    struct Case {
        const char* text;
        int caret;
        int key;
        const char* expectText;
        int expectCaret;
    };
    const Case cases[] = {
        {"", 0, OEdit::kKeyBackspace, "", 0},      {"abc", 0, OEdit::kKeyBackspace, "abc", 0},
        {"abc", 2, OEdit::kKeyBackspace, "ac", 1}, {"abc", 3, OEdit::kKeyDelete, "abc", 3},
        {"abc", 1, OEdit::kKeyDelete, "ac", 1},    {"abc", 0, OEdit::kKeyLeft, "abc", 0},
        {"abc", 1, OEdit::kKeyLeft, "abc", 0},     {"abc", 3, OEdit::kKeyRight, "abc", 3},
        {"abc", 1, OEdit::kKeyEnd, "abc", 3},      {"abc", 2, OEdit::kKeyHome, "abc", 0},
    };
    OEdit* edit = AddEdit();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " caret " + std::to_string(c.caret) + " key " +
                     std::to_string(c.key));
        edit->SetText(c.text);
        edit->SetCaret(c.caret);
        Key(c.key);
        EXPECT_STREQ(Text(edit), c.expectText);
        EXPECT_EQ(edit->Caret(), c.expectCaret);
    }
    // Out-of-range positions are clamped or ignored; a shorter text pulls the caret back.
    edit->SetText("abc");
    edit->SetCaret(9);
    EXPECT_EQ(edit->Caret(), 3);
    edit->SetCaret(-4);
    EXPECT_EQ(edit->Caret(), 0);
    edit->DeleteChar(3);
    edit->DeleteChar(-1);
    EXPECT_STREQ(Text(edit), "abc");
    edit->SetCaret(3);
    edit->SetText("a");
    EXPECT_EQ(edit->Caret(), 1);
    Type("b");
    EXPECT_STREQ(Text(edit), "ab");
}

TEST_F(EditTest, TheCaptionIsInsetByHalfTheSpareHeight) {
    struct Case {
        int fieldHeight;
        int textHeight;
        float captionHeight;
    };
    const Case cases[] = {
        {30, 22, 22},  // inset 4 on each side
        {28, 27, 26},  // limited to h - 2, then made even
        {30, 23, 22},  // made even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fieldHeight) + " / " + std::to_string(c.textHeight));
        auto* edit = new OEdit;
        edit->MakeEdit("", Strip(3, 200, c.fieldHeight).c_str(), 0, 1, 2, true, nullptr);
        edit->Caption()->style.height = c.textHeight;
        window->AddObject(edit);
        const OText* caption = edit->Caption();
        const float inset = (static_cast<float>(c.fieldHeight) - c.captionHeight) * 0.5f;
        EXPECT_FLOAT_EQ(caption->h, c.captionHeight);
        EXPECT_FLOAT_EQ(caption->relY, inset);
        EXPECT_FLOAT_EQ(caption->relX, inset);
        EXPECT_FLOAT_EQ(caption->w, 200 - 2 * inset);
        // The caret bar is as high as the caption and stands at its start.
        ASSERT_EQ(edit->CaretClip()->frameCount, 2);
        EXPECT_FLOAT_EQ(edit->CaretClip()->frames[0]->h, c.captionHeight);
        EXPECT_EQ(edit->CaretClip()->frames[0]->keyColour, 1u);
        EXPECT_EQ(edit->CaretClip()->frames[1]->keyColour, 0u);
        EXPECT_FLOAT_EQ(CaretX(edit), 0);
        OGraph::Destroy(edit);
    }
}

TEST_F(EditTest, TypingPastTheWidthScrollsAndHomeScrollsBack) {
    OEdit* edit = AddEdit();
    const OText* caption = edit->Caption();
    for (int i = 0; i < 40; ++i) {
        Type("m");
        EXPECT_GE(CaretX(edit), 0) << i;
        EXPECT_LT(CaretX(edit), caption->w) << i;
    }
    EXPECT_GT(caption->FirstVisible(), 0);
    Key(OEdit::kKeyHome);
    EXPECT_EQ(caption->FirstVisible(), 0);
    EXPECT_FLOAT_EQ(CaretX(edit), 0);
    Key(OEdit::kKeyEnd);
    EXPECT_GT(caption->FirstVisible(), 0);
    EXPECT_LT(CaretX(edit), caption->w);
}

TEST_F(EditTest, TheCaretStaysVisibleWhenWideCharactersFollowNarrowOnes) {
    OEdit* edit = AddEdit();
    const OText* caption = edit->Caption();
    Type(std::string(60, 'i'));
    for (int i = 0; i < 12; ++i) {
        Type("W");
        EXPECT_LT(CaretX(edit), caption->w) << i;
    }
    // Walking left through the wide characters keeps the character at the caret in view as well.
    for (int i = 0; i < 12; ++i) {
        Key(OEdit::kKeyLeft);
        EXPECT_LT(caption->CharBox(edit->Caret()).right, caption->w) << i;
    }
}

TEST_F(EditTest, BackspacingAtTheEndOfAScrolledTextKeepsTheFieldFilled) {
    OEdit* edit = AddEdit();
    const OText* caption = edit->Caption();
    Type(std::string(40, 'm'));
    ASSERT_GT(caption->FirstVisible(), 0);
    while (caption->Length() > 0) {
        Key(OEdit::kKeyBackspace);
        const int first = caption->FirstVisible();
        // Text hidden on the left comes back while the rest fits, so the field never shows blank space
        // beside hidden characters.
        if (first > 0) {
            EXPECT_GE(caption->CharBox(caption->Length()).left - caption->CharBox(first - 1).left,
                      caption->w);
        }
        EXPECT_LT(first, std::max(caption->Length(), 1));
        EXPECT_LT(CaretX(edit), caption->w);
    }
    EXPECT_EQ(edit->Caret(), 0);
}

TEST_F(EditTest, ANewTextFromTheOwnerShowsFromItsStartAfterScrolling) {
    OEdit* edit = AddEdit();
    const OText* caption = edit->Caption();
    // A slightly shorter text keeps the field filled and the caret clip where the caret is.
    Type(std::string(40, 'm'));
    const int scrolled = caption->FirstVisible();
    ASSERT_GT(scrolled, 2);
    edit->SetText(std::string(scrolled + 2, 'm').c_str());
    EXPECT_LT(caption->FirstVisible(), scrolled);
    EXPECT_GE(caption->CharBox(caption->Length()).left - caption->CharBox(caption->FirstVisible() - 1).left,
              caption->w);
    EXPECT_FLOAT_EQ(CaretX(edit), caption->CharBox(edit->Caret()).left);
    edit->SetText("");

    for (const char* replacement : {"ab", ""}) {
        SCOPED_TRACE(replacement);
        Type(std::string(40, 'm'));
        ASSERT_GT(caption->FirstVisible(), 2);
        edit->SetText(replacement);
        EXPECT_EQ(caption->FirstVisible(), 0);
        Type("xy");
        // The new characters are drawn: the field shows its text from the first character on.
        EXPECT_EQ(caption->FirstVisible(), 0);
        EXPECT_FLOAT_EQ(CaretX(edit), caption->CharBox(caption->Length()).left);
        EXPECT_GT(CaretX(edit), 0);
        edit->SetText("");
    }
}

TEST_F(EditTest, AClickPutsTheCaretOnTheCharacterUnderThePointer) {
    OEdit* edit = AddEdit("abcdef");
    const OText* caption = edit->Caption();
    EXPECT_EQ(edit->Caret(), 6) << "attaching puts the caret at the end";
    const ORECT box = caption->CharBox(3);
    Move(static_cast<int>(20 + caption->relX + box.left + 1), 30);
    Click();
    EXPECT_EQ(edit->Caret(), 3);
    Move(20 + 195, 30);  // right of the text
    Click();
    EXPECT_EQ(edit->Caret(), 6);
}

TEST_F(EditTest, TheCaretShowsAndBlinksOnlyWhileTheFieldHasTheFocus) {
    OEdit* edit = AddEdit();
    OClip* caret = edit->CaretClip();
    EXPECT_TRUE(caret->visible);
    // It blinks at four frames a second at most: the bar, then nothing, each for 250 ms or more.
    std::vector<int> shown;
    std::vector<std::uint32_t> changedAt;
    for (std::uint32_t now = 0; now <= 2000; now += 25) {
        window->Tick(now);
        if (shown.empty() || shown.back() != caret->shownFrame) {
            shown.push_back(caret->shownFrame);
            changedAt.push_back(now);
        }
    }
    ASSERT_GE(shown.size(), 5u);
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_NE(shown[i], shown[i - 1]);
        EXPECT_GE(changedAt[i] - changedAt[i - 1], 250u);
    }

    Key(9);  // Tab past the last focusable control: no focus
    EXPECT_EQ(window->focus, nullptr);
    EXPECT_FALSE(caret->visible);
    Type("x");
    EXPECT_STREQ(edit->GetText(), "") << "typing reaches only the focused field";
}

TEST_F(EditTest, AClonedFieldHasItsOwnCaretClip) {
    OEdit* edit = AddEdit("name");
    auto* copy = dynamic_cast<OEdit*>(edit->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetText(), "name");
    ASSERT_EQ(copy->frames.size(), 5u);
    EXPECT_EQ(copy->CaretClip(), copy->frames[4]);
    EXPECT_FALSE(copy->CaretClip()->visible);
    EXPECT_EQ(copy->Caret(), 0);
    copy->SetPosition(20, 100, 0);
    window->AddObject(copy);
    Move(30, 110);  // leaves the first field, which held the capture
    Move(31, 110);
    Type("!");
    EXPECT_STREQ(copy->GetText(), "name!");
    EXPECT_STREQ(edit->GetText(), "name");
}

}  // namespace

// The caption keeps its character widths between keystrokes; after every kind of edit they are what
// a text measuring the same characters afresh gives.
TEST_F(EditTest, KeptCharacterWidthsMatchAFreshMeasurementAfterEdits) {
    OEdit* edit = AddEdit("Wide and narrow: WWWiii");
    auto expectFresh = [&](const char* step) {
        SCOPED_TRACE(step);
        const OText* caption = edit->Caption();
        auto* fresh = new OText;
        fresh->style = caption->style;
        fresh->SetText(caption->GetText());
        window->AddObject(fresh);
        fresh->autoSize = false;
        fresh->SetSize(caption->w, caption->h, 0);
        fresh->firstVisible = caption->FirstVisible();
        for (int i = 0; i <= caption->Length(); ++i) {
            const ORECT kept = caption->CharBox(i), measured = fresh->CharBox(i);
            EXPECT_EQ(kept.left, measured.left) << i;
            EXPECT_EQ(kept.right, measured.right) << i;
        }
        EXPECT_EQ(caption->LastVisible(), fresh->LastVisible());
        OGraph::Destroy(fresh);
    };
    expectFresh("made");
    Type("MM");
    expectFresh("typed at the end");
    Key(OEdit::kKeyHome);
    Key(OEdit::kKeyRight);
    Key(OEdit::kKeyRight);
    Type("il");
    expectFresh("typed inside");
    Key(OEdit::kKeyBackspace);
    expectFresh("backspace");
    Key(OEdit::kKeyDelete);
    expectFresh("delete");
    Key(OEdit::kKeyEnd);
    for (int i = 0; i < 30; ++i) Type("W");
    expectFresh("scrolled");
    Key(OEdit::kKeyLeft);
    Key(OEdit::kKeyBackspace);
    Key(OEdit::kKeyHome);
    Key(OEdit::kKeyDelete);
    expectFresh("caret moves and deletions on a scrolled text");
    edit->SetText("new");
    expectFresh("replaced by the owner");
}

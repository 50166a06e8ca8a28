// Texts too big for their boxes: shrunk within the floor, wrapped where the box allows, and a
// label's ink and relabelling after a change of language.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/render/components/Label3D.h"
#include "platform/render/scene/TextFit.h"
#include "platform/text/Localization.h"
#include "platform/ui/Relabel.h"
#include "platform/ui/Widget.h"

namespace vx {
namespace {

const Font& SharedFont() {
  static const Font font;
  return font;
}

float Width(std::string_view text, float size) { return SharedFont().Measure(text, size).x; }

TEST(TextFit, ATextThatFitsIsLeftAsItIs) {
  const FittedText f = FitText(SharedFont(), "PLAY", 60.f, {500.f, 80.f}, 36.f, true);
  EXPECT_EQ(f.text, "PLAY");
  EXPECT_EQ(f.size, 60.f);
  // One line may stand taller than a tight box: nothing is cut, so it stays.
  EXPECT_EQ(FitText(SharedFont(), "PLAY", 60.f, {500.f, 30.f}, 36.f, true).size, 60.f);
}

TEST(TextFit, TooWideShrinksToTheBoxButNotBelowTheFloor) {
  const std::string text = "EACH NEW LOOK COSTS";
  const float full = Width(text, 60.f);
  const FittedText f = FitText(SharedFont(), text, 60.f, {full * 0.8f, 80.f}, 36.f, false);
  EXPECT_EQ(f.text, text);
  EXPECT_NEAR(f.size, 48.f, 0.2f);
  EXPECT_LE(Width(f.text, f.size), full * 0.8f + 0.5f);
  EXPECT_EQ(FitText(SharedFont(), text, 60.f, {full * 0.2f, 80.f}, 36.f, false).size, 36.f);
  // Set below the floor on purpose, it keeps its own size.
  EXPECT_EQ(FitText(SharedFont(), text, 30.f, {10.f, 80.f}, 36.f, false).size, 30.f);
  // Two lines taller than the box shrink too.
  EXPECT_NEAR(FitText(SharedFont(), "A\nB", 60.f, {500.f, 70.f}, 10.f, false).size, 60.f * 70.f / 133.f, 4.f);
}

TEST(TextFit, WrapsAtSpacesKeepingWordsTagsAndBreaksWhole) {
  const float size = 50.f;
  const float box = Width("TAP TO CONTINUE", size) + 2.f;
  FittedText f = FitText(SharedFont(), "TAP TO CONTINUE NOW PLEASE", size, {box, 400.f}, 36.f, true);
  EXPECT_EQ(f.size, size);
  EXPECT_EQ(f.text, "TAP TO CONTINUE\nNOW PLEASE");
  // A tag is never split and the break already there stays.
  EXPECT_EQ(WrapText(SharedFont(), "NEEDS <color=#ffd23f>200 GEMS</color>\nMORE TO GO", 50.f,
                     Width("MORE TO GO", 50.f) + 2.f),
            "NEEDS <color=#ffd23f>200\nGEMS</color>\nMORE TO GO");
  // A word wider than the box keeps its line (and the size loop shrinks it).
  EXPECT_EQ(WrapText(SharedFont(), "A UNBREAKABLEWORD B", 50.f, 100.f), "A\nUNBREAKABLEWORD\nB");
  // French sets a space before "!": the mark stays with its word.
  const float bonjour = Width("BONJOUR", 50.f) + 2.f;
  EXPECT_EQ(WrapText(SharedFont(), "BONJOUR !", 50.f, bonjour), "BONJOUR !");
}

TEST(TextFit, WrappedTooTallForTheBoxShrinksUntilItsLinesFit) {
  const std::string text = "UPGRADE POWER FIRST TO UNLOCK FIRE RATE";
  const glm::vec2 box{Width("UPGRADE POWER", 62.f), 150.f};  // two lines of 62 do not fit in 150
  const FittedText f = FitText(SharedFont(), text, 62.f, box, 36.f, true);
  EXPECT_LT(f.size, 62.f);
  EXPECT_GE(f.size, 36.f);
  const TextLayout l = SharedFont().Layout(f.text, f.size, glm::vec4(1));
  EXPECT_TRUE(LayoutFits(l, box)) << f.text << " at " << f.size;
  EXPECT_GT(l.lines, 1);
}

TEST(TextFit, CjkBreaksBetweenCharactersButNotBeforeClosingMarks) {
  // Each character is its own piece; "。" and "ー" never begin a line.
  const std::string text = "タップしてスタート。";
  const std::string wrapped = WrapText(SharedFont(), text, 50.f, Width("タップ", 50.f) + 1.f);
  EXPECT_NE(wrapped.find('\n'), std::string::npos) << wrapped;
  EXPECT_EQ(wrapped.find("\n。"), std::string::npos) << wrapped;
  EXPECT_EQ(wrapped.find("\nー"), std::string::npos) << wrapped;
  std::string joined;
  for (const char c : wrapped)
    if (c != '\n') joined += c;
  EXPECT_EQ(joined, text);
}

TEST(LabelFit, InkIsTheFittedTextsAndRelabelWritesEntriesAgain) {
  Localization texts;
  ASSERT_TRUE(texts.Add("en", R"({"a": "CONTINUE", "b": "LEVEL {n}"})"));
  ASSERT_TRUE(texts.Add("de", R"({"a": "WEITERSPIELEN JETZT", "b": "STUFE {n}"})"));
  Scene s;
  GameObject& root = s.CreateObject("Canvas");
  root.AddComponent<Panel>().Stretch();
  auto& entry = s.CreateObject("Entry", &root.transform()).AddComponent<Label>();
  entry.Place({0.5f, 0.5f}, {0.f, 0.f}, {450.f, 80.f});
  entry.fontSize = 60.f;
  entry.textId = "a";
  entry.text = texts.Text("a");
  auto& filled = s.CreateObject("Filled", &root.transform()).AddComponent<Label>();
  filled.textId = "b";
  filled.textArgs = {Count("n", 3)};
  filled.text = "LEVEL 3";
  auto& plain = s.CreateObject("Plain", &root.transform()).AddComponent<Label>();
  plain.text = "12.5K";
  auto& sign = s.CreateObject("Sign").AddComponent<Label3D>();
  sign.textId = "a";

  ASSERT_TRUE(texts.Use("de"));
  Relabel(s, texts);
  EXPECT_EQ(entry.text, "WEITERSPIELEN JETZT");
  EXPECT_EQ(filled.text, "STUFE 3");
  EXPECT_EQ(plain.text, "12.5K");  // no entry: its owner writes it
  EXPECT_EQ(sign.text, "WEITERSPIELEN JETZT");
  const auto ink = entry.InkRect(SharedFont());
  ASSERT_TRUE(ink);
  EXPECT_LE(ink->w, 450.f + 0.5f);
  EXPECT_LT(entry.Fitted(SharedFont()).size, 60.f);
}

}  // namespace
}  // namespace vx

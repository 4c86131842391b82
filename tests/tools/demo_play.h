#pragma once
// The demo played headless from its first frame: clicks on the message at
// a steady pace, every choice and town map answered where the state file
// shows it, a state file every few frames. Shared by the end-to-end tests
// of the demo's story and of its quick saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "choice_view.h"
#include "support/test_support.h"

namespace orvo::test {

constexpr int kStateEvery = 10;
constexpr int kClickEvery = 40;   // message clicks, away from every button and spot
constexpr int kAnswerAfter = 30;  // frames from a screen's opening to its answer
constexpr int kMaxFrames = 2900;  // the demo ends by frame 2400

struct Page {
  std::string script;
  int line;             // observed; 0 in the expected pages
  std::string message;  // UTF-8, rows joined by "\n"
  bool operator==(const Page&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Page& p) {
  return out << "{\"" << p.script << "\", " << p.line << ", \"" << p.message << "\"}";
}

inline std::string Unescape(const std::string& json) {
  std::string out;
  for (size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\\' || i + 1 == json.size()) {
      out += json[i];
      continue;
    }
    const char c = json[++i];
    out += c == 'n' ? '\n' : c;
  }
  return out;
}

struct Play {
  std::vector<std::string> states;  // one every kStateEvery frames
  std::string last;                 // the state of the last frame
};

// A fresh copy of the built demo (its save folder inside it), so that
// nothing is written into the build.
inline std::filesystem::path NewDemo() {
  const std::filesystem::path game = ScratchDir() / "demo";
  std::filesystem::copy(ORVO_DEMO_GAME, game, std::filesystem::copy_options::recursive);
  // Saves of someone who played the built demo are not the copy's.
  std::filesystem::remove_all(game / "save");
  return game;
}

// Runs the demo copy `game` with the events for `frames` frames.
inline Play RunDemo(const std::filesystem::path& game, const std::string& events, int frames) {
  const std::filesystem::path dir = game.parent_path();
  WriteText(dir / "input.txt", events);
  std::vector<std::string> args = {"run",
                                   game.string(),
                                   "--headless",
                                   "--frames",
                                   std::to_string(frames),
                                   "--input",
                                   (dir / "input.txt").string()};
  for (int f = 0; f < frames; f += kStateEvery)
    args.insert(args.end(), {"--state", std::to_string(f) + ":" +
                                            (dir / (std::to_string(f) + ".json")).string()});
  args.insert(args.end(),
              {"--state", std::to_string(frames - 1) + ":" + (dir / "last.json").string()});
  std::string out;
  EXPECT_EQ(RunOrvo(args, &out), 0) << out;
  Play play;
  for (int f = 0; f < frames; f += kStateEvery) {
    const auto bytes = ReadFile(dir / (std::to_string(f) + ".json"));
    play.states.emplace_back(bytes.begin(), bytes.end());
  }
  const auto bytes = ReadFile(dir / "last.json");
  play.last.assign(bytes.begin(), bytes.end());
  return play;
}

// How the player answers an open screen: the input lines for a screen that
// opened (its buttons or spots from the state file) at `frame`.
using Answer =
    std::function<std::string(int gameMode, const std::vector<ChoiceButton>&, int frame)>;

inline std::string ClickOn(const ChoiceButton& b, int frame) {
  const std::string at = std::to_string(b.centreX()) + " " + std::to_string(b.centreY());
  return std::to_string(frame) + " move " + at + "\n" + std::to_string(frame + 1) + " click " + at +
         "\n";
}

// The message clicks from `first` on.
inline std::string MessageClicks(int first) {
  std::string events;
  for (int f = first; f < kMaxFrames; f += kClickEvery)
    events += std::to_string(f) + " click 100 100\n";
  return events;
}

// Where and how a playthrough runs: a demo copy (a fresh one when empty),
// events besides the clicks and answers, the first message click.
struct DemoPlay {
  std::filesystem::path game;
  std::string events;
  int firstClick = 20;
};

struct Playthrough {
  std::vector<Page> pages;
  std::vector<std::string> scripts;
  std::string end;
  Play play;           // the last run's states
  std::string events;  // its input
};

// Plays to the end: every run goes on from the start with the answers
// known so far, until no screen waits for one.
inline Playthrough PlayToTheEnd(const Answer& answer, const DemoPlay& how = {}) {
  const std::filesystem::path game = how.game.empty() ? NewDemo() : how.game;
  std::string answers;
  int answered = 0;  // the frame after which screens are still open
  Playthrough p;
  for (int round = 0; round < 4; ++round) {
    p.events = MessageClicks(how.firstClick) + how.events + answers;
    p.play = RunDemo(game, p.events, kMaxFrames);
    bool asked = false;
    for (size_t i = static_cast<size_t>(answered / kStateEvery); i < p.play.states.size(); ++i) {
      const int mode = IntField(p.play.states[i], "gameMode");
      if (mode != 2 && mode != 3) continue;
      const int frame = static_cast<int>(i) * kStateEvery + kAnswerAfter;
      answers += answer(mode, ChoicesOf(p.play.states[i]), frame);
      answered = frame + 2 * kStateEvery;
      asked = true;
      break;
    }
    if (!asked) break;
  }
  for (const std::string& s : p.play.states) {
    const std::string script = StringField(s, "script");
    if (p.scripts.empty() || p.scripts.back() != script) p.scripts.push_back(script);
    const Page page{script, IntField(s, "line"), Unescape(StringField(s, "message"))};
    if (!page.message.empty() && (p.pages.empty() || !(p.pages.back() == page)))
      p.pages.push_back(page);
  }
  p.end = p.play.last;
  return p;
}

}  // namespace orvo::test

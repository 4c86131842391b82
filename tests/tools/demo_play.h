#pragma once
// The demo played headless from its first frame: clicks on the message at
// a steady pace, every choice and town map answered where the state file
// shows it, a state file every few frames. Shared by the end-to-end tests
// of the demo's story and of its quick saves.
//
// A headless run is deterministic, so every test that asks for the same
// run (the same events and frames, going on from the same earlier run)
// reads one run: each is played once per test session and kept on disk,
// whichever test asks first, even across the processes ctest starts side
// by side. The suite's cost grows with the runs the demo needs, not with
// the questions asked about them.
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
constexpr int kFirstClick = 20;
// The quick save is made this long after the state that first shows the
// choice, before the answer at kAnswerAfter.
constexpr int kSaveAfter = 15;

struct Page {
  std::string script;
  int line;             // observed; 0 in the expected pages
  std::string message;  // UTF-8, rows joined by "\n"
  bool operator==(const Page&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Page& p) {
  return out << "{\"" << p.script << "\", " << p.line << ", \"" << p.message << "\"}";
}

std::string Unescape(const std::string& json);

// One headless run of a copy of the built demo, as it was played.
struct Play {
  std::string id;                   // names this run and the runs before it in its folder
  std::filesystem::path game;       // the demo copy as the run left it (its save folder inside)
  std::vector<std::string> states;  // one every kStateEvery frames
  std::string last;                 // the state of the last frame
};

// The run with `events` for `frames` frames in a copy of the folder the run
// `from` left (of the built demo when null): a later start of the same
// game, with what the earlier runs saved. Played once per test session.
// The folder must not be written to: a test that changes it takes a copy.
const Play& RunDemo(const Play* from, const std::string& events, int frames);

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

// The demo from a fresh copy on message clicks alone: it stops at the
// choice, and stands there to the last frame.
const Play& ClicksOnly();

// The frame of the first state that shows the choice in ClicksOnly().
int ChoiceFrame();

// The S key at kSaveAfter frames into the choice.
std::string QuickSaveAtTheChoice();

// Where and how a playthrough runs: the run whose folder it goes on in
// (a fresh copy of the demo when null), events besides the clicks and
// answers, the first message click.
struct DemoPlay {
  const Play* from = nullptr;
  std::string events;
  int firstClick = kFirstClick;
};

struct Playthrough {
  std::vector<Page> pages;
  std::vector<std::string> scripts;
  std::string end;
  const Play* play = nullptr;  // the last run's states
  std::string events;          // its input
};

// Plays to the end: every run goes on from the start with the answers
// known so far, until no screen waits for one. Each run starts in the
// folder the one before it left.
Playthrough PlayToTheEnd(const Answer& answer, const DemoPlay& how = {});

// The answers of the demo's two endings: the hill after the choice's
// second button and the park; the sea after cancelling the choice and the
// station.
std::string HillAnswer(int gameMode, const std::vector<ChoiceButton>& buttons, int frame);
std::string SeaAnswer(int gameMode, const std::vector<ChoiceButton>& buttons, int frame);

}  // namespace orvo::test

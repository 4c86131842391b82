#include "demo_play.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace orvo::test {

namespace fs = std::filesystem;

std::string Unescape(const std::string& json) {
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

namespace {

std::string ReadText(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Where this session keeps its runs: the folder ctest names for the whole
// session (emptied as the session starts), else one of this process's own.
fs::path RunsFolder() {
  static const fs::path folder = [] {
    if (const char* shared = std::getenv("ORVO_SHARED_RUNS"); shared && *shared)
      return fs::path(shared);
    // The folders of processes that have ended go; this one's starts empty.
    const fs::path runs = fs::path(ORVO_TEST_OUTPUT) / "shared_runs";
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(runs, error)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("process-", 0) != 0) continue;
      const pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + 8));
      if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), error);
    }
    const fs::path own = runs / ("process-" + std::to_string(getpid()));
    fs::remove_all(own, error);
    return own;
  }();
  return folder;
}

// 64-bit FNV-1a, as hex: the same in every process of the session.
std::string Fingerprint(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  static const char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<size_t>(i)] = kHex[h & 15];
  return out;
}

// Holds an exclusive lock on a file for as long as it lives: the process
// that plays a run holds it, the others wait, then read what it wrote.
class FileLock {
 public:
  explicit FileLock(const fs::path& path)
      : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) {
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

// A copy of the folder a run left. The archives and the glyph atlas are
// only ever read, or replaced whole, by a run: those are linked, not copied.
void CopyGame(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(from)) {
    const fs::path target = to / fs::relative(e.path(), from);
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (e.is_directory())
      fs::create_directories(target);
    else if (ext == ".ovd" && e.path().parent_path() == from)
      fs::create_hard_link(e.path(), target);
    else
      fs::copy_file(e.path(), target);
  }
}

// The glyph atlas every fresh copy of the demo shares when the build made
// none: the first start of a copy would build the same file again (it is a
// cache of the fonts, and its build has tests of its own). Empty when it
// could not be made.
fs::path SessionAtlas() {
  static const fs::path atlas = [] {
    const fs::path dir = RunsFolder() / "atlas";
    fs::create_directories(RunsFolder());
    FileLock lock(RunsFolder() / "atlas.lock");
    const fs::path file = dir / "game" / "_FONTSET.OVD";
    if (!fs::exists(dir / "status")) {
      fs::remove_all(dir);
      fs::create_directories(dir);
      fs::copy(ORVO_DEMO_GAME, dir / "game", fs::copy_options::recursive);
      std::string out;
      const int status =
          RunOrvo({"run", (dir / "game").string(), "--headless", "--frames", "1"}, &out);
      WriteText(dir / "output.txt", out);
      WriteText(dir / "status", std::to_string(status));
    }
    EXPECT_EQ(ReadText(dir / "status"), "0") << "the demo did not start in " << dir << ":\n"
                                             << ReadText(dir / "output.txt");
    return fs::exists(file) ? file : fs::path();
  }();
  return atlas;
}

// A fresh copy of the built demo, as a player's first start finds it (the
// build leaves its glyph atlas in it, else the session's is linked in).
void FreshGame(const fs::path& to) {
  CopyGame(ORVO_DEMO_GAME, to);
  // Saves of someone who played the built demo are not the copy's.
  fs::remove_all(to / "save");
  if (fs::exists(to / "_FONTSET.OVD")) return;
  if (const fs::path atlas = SessionAtlas(); !atlas.empty())
    fs::create_hard_link(atlas, to / atlas.filename());
}

std::string StateFile(int frame) { return std::to_string(frame) + ".json"; }

// Where a run writes its state files: the engine syncs each one to disk,
// which on a disk costs more than the run itself, so they go to a memory
// file system where there is one and are gathered into one file after.
fs::path StatesFolder(const fs::path& dir, const std::string& id) {
  std::error_code error;
  if (fs::is_directory("/dev/shm", error)) {
    const fs::path states =
        fs::path("/dev/shm") / ("orvo-test-" + std::to_string(getpid()) + "-" + id);
    fs::remove_all(states, error);
    if (fs::create_directories(states, error)) return states;
  }
  fs::create_directories(dir / "states");
  return dir / "states";
}

// The states of a run, one after another, each behind a line with its size.
void WriteStates(const fs::path& path, const std::vector<std::string>& states) {
  std::string text;
  for (const std::string& s : states) text += std::to_string(s.size()) + "\n" + s;
  WriteText(path, text);
}

std::vector<std::string> ReadStates(const fs::path& path) {
  const std::string text = ReadText(path);
  std::vector<std::string> states;
  for (size_t at = 0; at < text.size();) {
    const size_t eol = text.find('\n', at);
    if (eol == std::string::npos) break;
    const size_t size = std::stoul(text.substr(at, eol - at));
    states.push_back(text.substr(eol + 1, size));
    at = eol + 1 + size;
  }
  return states;
}

// Plays the run into `dir`; "status" is written last, so a folder that has
// it holds a whole run.
void PlayInto(const fs::path& dir, const std::string& id, const Play* from,
              const std::string& events, int frames) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path game = dir / "game";
  if (from)
    CopyGame(from->game, game);
  else
    FreshGame(game);
  WriteText(dir / "input.txt", events);
  const fs::path states = StatesFolder(dir, id);
  std::vector<std::string> args = {"run",
                                   game.string(),
                                   "--headless",
                                   "--frames",
                                   std::to_string(frames),
                                   "--input",
                                   (dir / "input.txt").string()};
  for (int f = 0; f < frames; f += kStateEvery)
    args.insert(args.end(),
                {"--state", std::to_string(f) + ":" + (states / StateFile(f)).string()});
  args.insert(args.end(),
              {"--state", std::to_string(frames - 1) + ":" + (states / "last.json").string()});
  std::string out;
  const int status = RunOrvo(args, &out);
  std::vector<std::string> written;
  for (int f = 0; f < frames; f += kStateEvery) written.push_back(ReadText(states / StateFile(f)));
  written.push_back(ReadText(states / "last.json"));
  WriteStates(dir / "states.txt", written);
  fs::remove_all(states);
  WriteText(dir / "output.txt", out);
  WriteText(dir / "status", std::to_string(status));
}

}  // namespace

const Play& RunDemo(const Play* from, const std::string& events, int frames) {
  static std::map<std::string, Play> played;  // by id, read once per process
  const std::string description =
      (from ? from->id : std::string("fresh")) + "\n" + std::to_string(frames) + "\n" + events;
  const std::string id = Fingerprint(description);
  if (auto it = played.find(id); it != played.end()) return it->second;

  const fs::path folder = RunsFolder();
  const fs::path dir = folder / id;
  fs::create_directories(folder);
  {
    FileLock lock(folder / (id + ".lock"));
    if (!fs::exists(dir / "status")) {
      PlayInto(dir, id, from, events, frames);
      WriteText(dir / "run.txt", description);
    }
  }
  EXPECT_EQ(ReadText(dir / "status"), "0") << "the run in " << dir << " failed:\n"
                                           << ReadText(dir / "output.txt");
  Play play;
  play.id = id;
  play.game = dir / "game";
  play.states = ReadStates(dir / "states.txt");
  if (!play.states.empty()) {
    play.last = play.states.back();
    play.states.pop_back();
  }
  return played.emplace(id, std::move(play)).first->second;
}

const Play& ClicksOnly() { return RunDemo(nullptr, MessageClicks(kFirstClick), kMaxFrames); }

int ChoiceFrame() {
  const Play& play = ClicksOnly();
  for (size_t i = 0; i < play.states.size(); ++i)
    if (IntField(play.states[i], "gameMode") == 2) return static_cast<int>(i) * kStateEvery;
  ADD_FAILURE() << "the choice never opened";
  return 0;
}

std::string QuickSaveAtTheChoice() {
  return std::to_string(ChoiceFrame() + kSaveAfter) + " key S\n";
}

Playthrough PlayToTheEnd(const Answer& answer, const DemoPlay& how) {
  std::string answers;
  int answered = 0;  // the frame after which screens are still open
  Playthrough p;
  const Play* before = how.from;
  for (int round = 0; round < 4; ++round) {
    p.events = MessageClicks(how.firstClick) + how.events + answers;
    p.play = &RunDemo(before, p.events, kMaxFrames);
    before = p.play;
    bool asked = false;
    const std::vector<std::string>& states = p.play->states;
    for (size_t i = static_cast<size_t>(answered / kStateEvery); i < states.size(); ++i) {
      const int mode = IntField(states[i], "gameMode");
      if (mode != 2 && mode != 3) continue;
      const int frame = static_cast<int>(i) * kStateEvery + kAnswerAfter;
      answers += answer(mode, ChoicesOf(states[i]), frame);
      answered = frame + 2 * kStateEvery;
      asked = true;
      break;
    }
    if (!asked) break;
  }
  for (const std::string& s : p.play->states) {
    const std::string script = StringField(s, "script");
    if (p.scripts.empty() || p.scripts.back() != script) p.scripts.push_back(script);
    const Page page{script, IntField(s, "line"), Unescape(StringField(s, "message"))};
    if (!page.message.empty() && (p.pages.empty() || !(p.pages.back() == page)))
      p.pages.push_back(page);
  }
  p.end = p.play->last;
  return p;
}

std::string HillAnswer(int, const std::vector<ChoiceButton>& b, int frame) {
  return b.size() < 2 ? std::string() : ClickOn(b[1], frame);
}

std::string SeaAnswer(int gameMode, const std::vector<ChoiceButton>& b, int frame) {
  if (gameMode == 2) return std::to_string(frame) + " rclick 100 100\n";
  return b.empty() ? std::string() : ClickOn(b[0], frame);
}

}  // namespace orvo::test

/*
 * Builds one archive of a game folder from the files lying in the source roots. CollectPackInputs
 * lists the files a pack takes, gives each a message label and a CP932 entry name, sorts them and
 * finds clashes; PackInputs then turns that list into archive entries and hands them to
 * WriteArchive. It does not look for clashes again, so the list must have passed the first step.
 * Both carry on after a bad file, so one run reports as many problems as it can, and no archive is
 * written once an entry has failed.
 */
#include "tools/game_pack.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "archive/packed_image.h"
#include "platform/files/files.h"
#include "platform/files/ov_archive.h"
#include "platform/files/text_convert.h"
#include "platform/render/soft_image.h"
#include "sound/wady/wady.h"
#include "sound/wady/wady_encode.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {

// Changes A to Z only and leaves other bytes alone, which is enough for comparing extensions:
// ".PNG" and ".png" count as the same.
std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The voice, effect and loose picture packs all have ArchiveKind::Platform, which takes the
// default branch.
uint8_t KindDigit(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::Images:
      return platform::kKindImages;
    case ArchiveKind::StreamedMusic:
      return platform::kKindStreamedMusic;
    case ArchiveKind::ExtractedMusic:
      return platform::kKindExtractedMusic;
    case ArchiveKind::Movies:
      return platform::kKindMovies;
    default:
      return platform::kKindPlatform;
  }
}

// Counts pictures on one terminal line, at most five times a second and only
// once packing has taken half a second, so short builds stay quiet.
struct Progress {
  bool shown = false;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last = start;

  void Show(const ToolReport& report, const char* archive, size_t done, size_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (now - start < std::chrono::milliseconds(500)) return;
    // The last picture skips the 200 ms wait so that the line ends on the full count, but not the
    // 500 ms one above: a pack done in 300 ms prints nothing.
    if (shown && now - last < std::chrono::milliseconds(200) && done != total) return;
    last = now;
    shown = true;
    std::fprintf(stderr, "\rorvo %s: packing %s: %zu/%zu pictures", report.tool.c_str(), archive,
                 done, total);
    std::fflush(stderr);
  }
  void End() {
    // The counter line is rewritten with "\r" and has no newline of its own; without this one the
    // next message would run on behind the count.
    if (shown) std::fputc('\n', stderr);
  }
};

// Returns the reason for a failure, or an empty string when e->data holds the packed image. The
// caller puts the file's label in front of the reason.
std::string PreparePicture(const PackInput& input, PackEntry* e) {
  std::vector<uint8_t> png;
  platform::SoftImage image;
  std::string why;
  if (!platform::ReadWholeFile(input.path, &png)) return "cannot be read";
  if (!platform::DecodeImageFile(png, &image, &why)) return why;
  if (image.paletted) return "a paletted picture; give it 24 or 32 bits";
  // An empty string would mean success to the caller, so a failure without a reason is given one
  // here.
  if (!EncodePackedImage(image, &e->data, &why)) return why.empty() ? "cannot be packed" : why;
  return {};
}

// Streamed music is WADY, as `orvo pack bgm` makes it: a WAV source is
// encoded (looping over its "smpl" loop, else the whole sound), a .wady
// source must pass the stream's header checks, other files go in as they are.
std::string PrepareMusic(const PackInput& input, PackEntry* e) {
  const std::string ext = LowerAscii(input.path.extension().string());
  // Leaving e->data empty with no error tells PackInputs to copy the file unchanged.
  if (ext != ".wav" && ext != ".wady") return {};
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(input.path, &bytes)) return "cannot be read";
  std::string why;
  if (ext == ".wav") {
    if (!EncodeSoundFileAsWady(bytes, {}, &e->data, &why)) return why;
    return {};
  }
  WadyHeader header;
  std::span<const uint8_t> coded;
  // Parsed for its checks alone: the header and the coded span are dropped and the whole file
  // becomes the entry.
  if (!ParseWady(bytes, &header, &coded, &why)) return why;
  e->data = std::move(bytes);
  return {};
}

}  // namespace

std::string RootLabel(const SourceRoot& root, const fs::path& relative) {
  return root.label.empty() ? (root.folder / relative).string()
                            : root.label + "/" + relative.generic_string();
}

bool CollectPackInputs(const PackSpec& spec, const std::vector<SourceRoot>& roots,
                       std::vector<PackInput>* inputs, ToolReport& report) {
  bool ok = true;
  for (const SourceRoot& root : roots) {
    const fs::path folder = root.folder / spec.folder;
    std::error_code ec;
    // A root need not have a folder for each pack, so a missing one is not an error.
    if (!fs::is_directory(folder, ec)) continue;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      const std::string file = p.filename().string();
      // Kept apart from `ec`: a file whose type cannot be read is passed over, while an error in
      // `ec` ends the walk and is reported after the loop.
      std::error_code kind;
      if (file.empty() || file[0] == '.' || !it->is_regular_file(kind)) continue;
      if (spec.kind == ArchiveKind::Images && LowerAscii(p.extension().string()) != ".png")
        continue;
      PackInput input{p, RootLabel(root, fs::path(spec.folder) / file), {}};
      // Platform archives keep the extension in the entry name, the others drop it: cv/A001.ogg
      // becomes "A001.ogg", gra/A001.png becomes "A001".
      const std::string utf8 = spec.kind == ArchiveKind::Platform ? file : p.stem().string();
      const std::optional<std::string> cp932 = platform::Utf8ToCp932(utf8);
      if (!cp932 || cp932->empty()) {
        Report(report, {input.label, 0, true, "the name has no Shift-JIS (CP932) form"});
        ok = false;
        continue;
      }
      input.name = *cp932;
      inputs->push_back(std::move(input));
    }
    if (ec) {
      Report(report, {folder.string(), 0, true, ec.message()});
      ok = false;
    }
  }
  // Sorting by the upper-cased name puts clashing names side by side for the check below. The sort
  // is stable, so of two equal names the one from the earlier root stays first and the message
  // blames the later one.
  std::stable_sort(inputs->begin(), inputs->end(), [](const PackInput& a, const PackInput& b) {
    return platform::UpperCaseCp932(a.name) < platform::UpperCaseCp932(b.name);
  });
  for (size_t i = 1; i < inputs->size(); ++i) {
    if (platform::UpperCaseCp932((*inputs)[i - 1].name) ==
        platform::UpperCaseCp932((*inputs)[i].name)) {
      Report(report,
             {(*inputs)[i].label, 0, true,
              "names the same entry as " + (*inputs)[i - 1].label + " (names ignore case)"});
      ok = false;
    }
  }
  return ok;
}

bool PackInputs(const PackSpec& spec, const std::vector<PackInput>& inputs, const fs::path& out,
                bool progress, ToolReport& report) {
  std::vector<PackEntry> entries;
  entries.reserve(inputs.size());
  Progress shown;
  bool ok = true;
  for (const PackInput& input : inputs) {
    PackEntry e;
    e.name = input.name;
    e.label = input.label;
    std::string why;
    if (spec.kind == ArchiveKind::Images) {
      why = PreparePicture(input, &e);
      // The current picture is not in `entries` yet, hence the + 1.
      if (progress) shown.Show(report, spec.archive, entries.size() + 1, inputs.size());
    } else if (spec.kind == ArchiveKind::StreamedMusic) {
      why = PrepareMusic(input, &e);
    }
    // No data and no error means a file to be copied. Pictures are left out because they must
    // always be packed.
    if (why.empty() && spec.kind != ArchiveKind::Images && e.data.empty()) {
      // Copied as it is while the archive is written.
      const std::optional<uint64_t> size = platform::FileSize(input.path);
      if (!size) why = "cannot be read";
      e.source = input.path;
      e.size = size.value_or(0);
    }
    if (!why.empty()) {
      Report(report, {input.label, 0, true, why});
      ok = false;
    }
    // A failed entry is added too, which keeps the picture count right; the check after the loop
    // stops it from being written.
    entries.push_back(std::move(e));
  }
  shown.End();
  if (!ok) return false;
  std::string error;
  if (!WriteArchive(out, 'N', KindDigit(spec.kind), platform::kPlainEntryTail, entries, &error)) {
    ReportToolError(report, error);
    return false;
  }
  return true;
}

}  // namespace orvo

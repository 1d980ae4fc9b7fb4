// marlterrain: the terrain of a game file out to a picture, a table or its raw bytes and back,
// and patches between copies of the game in place of whole copies.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/copy_names.h"
#include "formats/game_file.h"
#include "formats/patches.h"
#include "formats/share_link.h"
#include "marlterrain/files.h"
#include "marlterrain/shape.h"
#include "marlterrain/terrain_io.h"
#include "platform/standard_output.h"

namespace {

namespace fs = std::filesystem;
using marl::formats::Block;
using marl::formats::Bytes;
using marl::formats::Problem;
using namespace marl::terrain;

constexpr std::string_view kUsage =
    "usage: marlterrain export GAME OUT.{png,csv,ter} [--force] [--any-game]\n"
    "       marlterrain import IN.{png,csv,ter} GAME OUT [--force] [--any-game]\n"
    "       marlterrain patch OLD NEW OUT.{ips,bps} [--force]\n"
    "       marlterrain apply PATCH OLD OUT [--force] [--any-game]\n"
    "       marlterrain link OLD NEW [--base=URL] [--any-game]\n"
    "       marlterrain diff A B [--any-game]\n"
    "       marlterrain shape GAME OUT STEP... [--from=OTHER] [--force] [--any-game]\n"
    "       marlterrain --help | --version\n";

constexpr std::string_view kHelp =
    "Moves the terrain of a copy of vandrel2.exe (3000 heights at byte 42563) in and out.\n"
    "\n"
    "  export GAME OUT         writes GAME's terrain to OUT, by OUT's extension:\n"
    "                          .ter  the 3000 bytes as they are\n"
    "                          .csv  \"column,height\", then one line C,H a column\n"
    "                          .png  the profile, 3000x256 grey, ground white, height 255 at\n"
    "                                the top\n"
    "  import IN GAME OUT      writes GAME with IN's terrain to OUT (IN by its extension)\n"
    "  patch OLD NEW OUT       writes a patch from OLD to NEW: OUT .ips or .bps\n"
    "  apply PATCH OLD OUT     writes OLD with an IPS or BPS patch applied to OUT; PATCH may\n"
    "                          be a link instead, or a file whose text holds one\n"
    "  link OLD NEW            prints the link that shares NEW's terrain as a patch of OLD:\n"
    "                          #bps1=PATCH&name=STEM, or the whole address after URL\n"
    "  diff A B                prints \"C A B\" for each column whose heights differ\n"
    "  shape GAME OUT STEP...  writes GAME to OUT with its terrain shaped by each STEP in\n"
    "                          order (columns A, B, C 0 to 2999, either end first; heights\n"
    "                          H 0 to 255):\n"
    "                          fill=A-B:H          sets A to B to H\n"
    "                          line=A:H-B:H        the straight line from A at one H to B at\n"
    "                                              the other, rounded half down\n"
    "                          ramp=A-B            the line between A's and B's heights\n"
    "                          smooth=A-B[:TIMES]  each column between A and B the mean of\n"
    "                                              the five around it, rounded half up;\n"
    "                                              TIMES passes (1 to 1000, else 1)\n"
    "                          copy=A-B@C          A to B put at C, cut at 2999\n"
    "                          mirror=A-B          A to B left to right\n"
    "                          raise=A-B:N         A to B raised by N (-255 to 255, lowered\n"
    "                                              when negative), held at 0 and 255\n"
    "\n"
    "  --force                 replaces an OUT that exists (a regular file, keeping its mode)\n"
    "  --any-game              reads any GAME, OLD, A, B or OTHER, and applies IPS records\n"
    "                          outside the terrain\n"
    "  --from=OTHER            shape's copy steps take the heights from the game file OTHER\n"
    "  --base=URL              the page's address the link goes after\n"
    "  -h, --help              shows this help\n"
    "  --version               shows the version\n"
    "\n"
    "Every input must be a regular file. A GAME that ends before its terrain does, or that\n"
    "is a picture or a patch, is refused; --any-game reads it anyway, as zeros past its end.\n"
    "A link is any argument that holds #bps1=; it changes nothing but the terrain.\n"
    "Exit status: 0 done (diff: no column differs), 1 a file could not be read or written\n"
    "(diff: some columns differ), 2 a wrong command line (diff: any error).\n";

int Export(const std::vector<Arg>& a, const Options& options) {
  const auto& form = FormOf(a[1], "name the terrain to write");
  const Block block = ReadGameTerrain(a[0], options);
  WriteOut(a[1], {&a[0]}, options.force, form.write(block));
  return 0;
}

int Import(const std::vector<Arg>& a, const Options& options) {
  CheckGameName(a[2]);
  const Block block = ReadTerrain(a[0]);
  WriteGameWith(a[1], block, a[2], {&a[0], &a[1]}, options);
  return 0;
}

int Patch(const std::vector<Arg>& a, const Options& options) {
  const auto name = a[2].path.filename().u8string();
  const auto* form = marl::formats::PatchFormNamed(std::string(name.begin(), name.end()));
  if (form == nullptr) Usage(a[2].text + ": name the patch .ips or .bps");
  // Any two files: a patch is no game, so OLD and NEW are only held to a game's size.
  const Options any{options.force, true};
  const Bytes old_file = ReadGame(a[0], any);
  const Bytes new_file = ReadGame(a[1], any);
  Bytes patch;
  if (form->kind == marl::formats::PatchKind::kBps) {
    patch = marl::formats::MakeBps(old_file, new_file);
  } else {
    Problem problem;
    if (!marl::formats::MakeIps(old_file, new_file, patch, problem)) Fail(a[1], problem.message);
  }
  WriteOut(a[2], {&a[0], &a[1]}, options.force, patch);
  return 0;
}

// --help, --version and a link: 1 when standard output does not take the text.
int Show(std::string_view text) {
  if (std::string cause; !marl::WriteStandardOutput(text, cause)) {
    Say("", "cannot write to standard output: " + cause);
    return kFileStatus;
  }
  return 0;
}

// The copy a link makes of OLD; `from` is the file that held the link, or none for an
// argument (a link is too long to name in a message).
Bytes ApplyLink(std::string_view text, const Arg* from, const Bytes& old_file) {
  marl::formats::TerrainLink link;
  Bytes copy;
  Problem problem;
  if (!marl::formats::ReadLink(text, link, problem) ||
      !marl::formats::OpenLink(link, old_file, copy, problem)) {
    Say(from != nullptr ? from->text : "", problem.message);
    throw Failed{kFileStatus};
  }
  return copy;
}

int Apply(const std::vector<Arg>& a, const Options& options) {
  CheckGameName(a[2]);
  if (marl::formats::HoldsLink(a[0].text)) {
    const Bytes copy = ApplyLink(a[0].text, nullptr, ReadGame(a[1], options));
    WriteOut(a[2], {&a[1]}, options.force, copy);
    return 0;
  }
  Bytes patch;
  {
    Input file(a[0]);
    // The most bytes of the kind its first bytes tell, or of the larger kind.
    const auto* form = marl::formats::PatchFormOf(file.Read(0, 8));
    std::uint64_t most = 0;
    for (const auto& kind : marl::formats::kPatchForms)
      if (form == nullptr || form == &kind) most = std::max(most, kind.most_bytes);
    patch = file.ReadAll(most);
  }
  const Bytes old_file = ReadGame(a[1], options);
  Bytes result;
  Problem problem;
  const std::string_view text(reinterpret_cast<const char*>(patch.data()), patch.size());
  if (marl::formats::PatchFormOf(patch) == nullptr && marl::formats::HoldsLink(text)) {
    WriteOut(a[2], {&a[0], &a[1]}, options.force, ApplyLink(text, &a[0], old_file));
    return 0;
  }
  if (!marl::formats::ApplyPatch(patch, old_file, result, problem)) Fail(a[0], problem.message);
  const auto* form = marl::formats::PatchFormOf(patch);
  if (!options.any_game && form != nullptr && form->kind == marl::formats::PatchKind::kIps)
    if (const auto at = marl::formats::IpsWriteOutside(patch, marl::kTerrainBlockOffset,
                                                       marl::kTerrainBlockEnd))
      Fail(a[0], "writes at byte " + std::to_string(*at) + ", outside the terrain (bytes " +
                     std::to_string(marl::kTerrainBlockOffset) + " to " +
                     std::to_string(marl::kTerrainBlockEnd - 1) +
                     "; --any-game applies it anyway)");
  WriteOut(a[2], {&a[0], &a[1]}, options.force, result);
  return 0;
}

// The link to NEW's terrain, after `base` (up to its own fragment) when there is one.
int Link(const std::vector<Arg>& a, const Options& options,
         const std::optional<std::string>& base) {
  const Bytes old_file = ReadGame(a[0], options);
  const Bytes new_file = ReadGame(a[1], options);
  const auto name = a[1].path.filename().u8string();
  const std::string stem = marl::formats::CopyStem(std::string(name.begin(), name.end()));
  std::string fragment;
  Problem problem;
  if (stem.empty()) Fail(a[1], "has no name before its extension to give the link");
  if (!marl::formats::MakeLink(old_file, new_file, stem, fragment, problem))
    Fail(a[1], problem.message);
  return Show((base ? base->substr(0, base->find('#')) : "") + fragment + "\n");
}

int Diff(const std::vector<Arg>& a, const Options& options) {
  const Block first = ReadGameTerrain(a[0], options);
  const Block second = ReadGameTerrain(a[1], options);
  std::string text;
  for (std::size_t c = 0; c < first.size(); ++c)
    if (first[c] != second[c])
      text += std::to_string(c) + ' ' + std::to_string(first[c]) + ' ' + std::to_string(second[c]) +
              '\n';
  if (std::string cause; !marl::WriteStandardOutput(text, cause)) {
    Say("", "cannot write the differences: " + cause);
    return kUsageStatus;
  }
  return text.empty() ? 0 : 1;
}

// GAME OUT STEP...: the steps read before any file, GAME's terrain shaped, written as import
// writes.
int Shape(const std::vector<Arg>& a, const Options& options, const std::optional<Arg>& from) {
  if (a.size() < 3) Usage("shape takes GAME, OUT and at least one step");
  std::vector<marl::ShapeStep> steps(a.size() - 2);
  bool copies = false;
  for (std::size_t i = 2; i < a.size(); ++i) {
    std::string reason;
    if (!marl::ParseShapeStep(a[i].text, steps[i - 2], reason)) Usage(a[i].text + ": " + reason);
    copies = copies || steps[i - 2].kind == marl::ShapeKind::kCopy;
  }
  if (from && !copies) Usage("--from is where copy steps read, and no step copies");
  CheckGameName(a[1]);
  const Block block = ReadGameTerrain(a[0], options);
  std::optional<Block> other;
  if (from) other = ReadGameTerrain(*from, options);
  const Block shaped = marl::ShapeBlock(block, steps, other ? &*other : nullptr);
  std::vector<const Arg*> inputs = {&a[0]};
  if (from) inputs.push_back(&*from);
  WriteGameWith(a[0], shaped, a[1], inputs, options);
  return 0;
}

struct Command {
  std::string_view name;
  std::size_t files;
  int (*run)(const std::vector<Arg>&, const Options&);
};

int Run(std::vector<Arg> args) {
  Options options;
  std::optional<Arg> from;
  std::optional<std::string> base;  // link's --base=
  std::vector<Arg> words;
  bool switches = true;
  for (Arg& arg : args) {
    if (switches && arg.text == "--") {
      switches = false;
    } else if (switches && (arg.text == "-h" || arg.text == "--help")) {
      return Show(std::string(kUsage) + "\n" + std::string(kHelp));
    } else if (switches && arg.text == "--version") {
      return Show("marlterrain " MARLEDIT_VERSION "\n");
    } else if (switches && arg.text == "--force") {
      options.force = true;
    } else if (switches && arg.text == "--any-game") {
      options.any_game = true;
    } else if (switches && arg.text.starts_with("--from=")) {
      from = Arg{arg.text.substr(7), fs::path(arg.path.native().substr(7))};
    } else if (switches && arg.text.starts_with("--base=")) {
      base = arg.text.substr(7);
    } else if (switches && arg.text.size() > 1 && arg.text[0] == '-') {
      Usage("unknown option " + arg.text);
    } else {
      words.push_back(std::move(arg));
    }
  }
  if (words.empty()) Usage("no command");
  static constexpr Command kCommands[] = {
      {"export", 2, Export}, {"import", 3, Import}, {"patch", 3, Patch},
      {"apply", 3, Apply},   {"diff", 2, Diff},     {"link", 2, nullptr},  // with its --base=
  };
  const std::string name = words.front().text;
  if (name == "shape") {
    try {
      return Shape({words.begin() + 1, words.end()}, options, from);
    } catch (const Failed& failed) {
      return failed.status;
    }
  }
  if (from) Usage("--from is for shape");
  for (const Command& command : kCommands) {
    if (command.name != name) continue;
    if (words.size() - 1 != command.files)
      Usage(name + " takes " + std::to_string(command.files) + " files");
    if ((name == "diff" || name == "link") && options.force)
      Usage(name + " writes no file: --force means nothing to it");
    if (base && name != "link") Usage("--base= is for link alone");
    if (name == "patch" && options.any_game)
      Usage("patch reads any two files: --any-game means nothing to it");
    const std::vector<Arg> files(words.begin() + 1, words.end());
    try {
      return command.run != nullptr ? command.run(files, options) : Link(files, options, base);
    } catch (const Failed& failed) {
      return name == "diff" ? kUsageStatus : failed.status;
    }
  }
  Usage("unknown command " + name);
}

}  // namespace

#ifdef _WIN32
// The command line as Windows holds it, in UTF-16, so that any name reaches the files.
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  std::vector<Arg> args;
  for (int i = 1; i < argc; ++i) {
    fs::path path(argv[i]);
    const auto text = path.u8string();
    args.push_back({std::string(text.begin(), text.end()), path});
  }
#else
int main(int argc, char** argv) {
  std::vector<Arg> args;
  for (int i = 1; i < argc; ++i) args.push_back({argv[i], fs::path(argv[i])});
#endif
  try {
    return Run(std::move(args));
  } catch (const Failed& failed) {
    return failed.status;
  } catch (const std::exception& error) {
    Say("", error.what());
    return kFileStatus;
  }
}

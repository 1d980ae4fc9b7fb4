// marlterrain: the terrain of a game file out to a picture, a table or its raw bytes and back,
// and patches between copies of the game in place of whole copies.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "formats/copy_names.h"
#include "formats/patches.h"
#include "formats/share_link.h"
#include "formats/terrain_forms.h"
#include "marlterrain/shape.h"
#include "platform/image_decoder.h"

namespace {

namespace fs = std::filesystem;
using marl::formats::Block;
using marl::formats::Bytes;
using marl::formats::Problem;

constexpr int kUsageStatus = 2;
constexpr int kFileStatus = 1;

constexpr std::string_view kUsage =
    "usage: marlterrain export GAME OUT.{png,csv,ter} [--force]\n"
    "       marlterrain import IN.{png,csv,ter} GAME OUT [--force]\n"
    "       marlterrain patch OLD NEW OUT.{ips,bps} [--force]\n"
    "       marlterrain apply PATCH OLD OUT [--force]\n"
    "       marlterrain link OLD NEW [--base=URL]\n"
    "       marlterrain diff A B\n"
    "       marlterrain shape GAME OUT STEP... [--from=OTHER] [--force]\n"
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
    "  --force                 replaces an OUT that exists\n"
    "  --from=OTHER            shape's copy steps take the heights from the game file OTHER\n"
    "  --base=URL              the page's address the link goes after\n"
    "  -h, --help              shows this help\n"
    "  --version               shows the version\n"
    "\n"
    "A game file that ends before its terrain does reads as zeros there, as in marledit.\n"
    "A link is any argument that holds #bps1=; it changes nothing but the terrain.\n"
    "Exit status: 0 done (diff: no column differs), 1 a file could not be read or written\n"
    "(diff: some columns differ), 2 a wrong command line (diff: any error).\n";

struct Arg {
  std::string text;  // as given, UTF-8, for messages
  fs::path path;
};

// One line on standard error: "marlterrain: NAME[:LINE]: message".
void Say(const std::string& name, const std::string& message, int line = 0) {
  std::string text = "marlterrain: ";
  if (!name.empty()) text += name + (line > 0 ? ":" + std::to_string(line) : "") + ": ";
  text += message + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

struct Failed {
  int status;
};

[[noreturn]] void Fail(const Arg& file, const std::string& message, int status = kFileStatus,
                       int line = 0) {
  Say(file.text, message, line);
  throw Failed{status};
}

// A wrong command line: one line too, pointing to the help.
[[noreturn]] void Usage(const std::string& message) {
  Say("", message + " (marlterrain --help shows the commands)");
  throw Failed{kUsageStatus};
}

std::string Extension(const Arg& file) {
  std::string ext = file.path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return ext;
}

Bytes ReadFile(const Arg& file) {
  std::error_code ec;
  const auto status = fs::status(file.path, ec);
  if (!fs::exists(status)) Fail(file, "no such file");
  if (fs::is_directory(status)) Fail(file, "is a folder, not a file");
  std::ifstream in(file.path, std::ios::binary);
  Bytes bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) Fail(file, "cannot be read");
  return bytes;
}

bool SameFile(const Arg& a, const Arg& b) {
  std::error_code ec;
  return fs::equivalent(a.path, b.path, ec);
}

// Writes `bytes` beside OUT under a name of its own, then renames it into place, so OUT is
// either whole or untouched.
void WriteOut(const Arg& out, const std::vector<const Arg*>& inputs, bool force,
              marl::formats::ByteView bytes) {
  for (const Arg* input : inputs)
    if (SameFile(out, *input))
      Fail(out, "is " + input->text + " itself: name another file to write");
  std::error_code ec;
  const auto status = fs::symlink_status(out.path, ec);
  if (fs::exists(status) && !force) Fail(out, "exists already (--force replaces it)");
  if (fs::is_directory(status)) Fail(out, "is a folder");
  std::random_device random;
  fs::path temporary;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto name = out.path.filename();
    name += ".part" + std::to_string(random() % 1000000u);
    temporary = out.path.parent_path() / name;
    if (!fs::exists(fs::symlink_status(temporary, ec))) break;
  }
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (file)
      file.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    if (file) file.close();
    if (!file) {
      fs::remove(temporary, ec);
      Fail(out, "cannot be written");
    }
  }
  fs::rename(temporary, out.path, ec);
  if (ec) {
    fs::remove(temporary, ec);
    Fail(out, "cannot be written");
  }
}

// The form a terrain file's name gives; `what` starts the message when it gives none.
const marl::formats::TerrainForm& FormOf(const Arg& file, const std::string& what) {
  const auto name = file.path.filename().u8string();
  const auto* form = marl::formats::FormNamed(std::string(name.begin(), name.end()));
  if (form == nullptr) Usage(file.text + ": " + what + " " + marl::formats::FormEndings());
  return *form;
}

Block ReadTerrain(const Arg& in) {
  const marl::formats::TerrainForm& form = FormOf(in, "name a terrain");
  const Bytes bytes = ReadFile(in);
  marl::formats::TerrainInput input{bytes};
  marl::RgbaImage image;
  Problem problem;
  if (form.picture) {
    std::string error;
    if (!marl::formats::CheckPictureHead(bytes, problem)) Fail(in, problem.message);
    if (!marl::DecodeImage(bytes, image, error)) Fail(in, error);
    input = {image.pixels, image.width, image.height};
  }
  Block block{};
  if (!form.read(input, block, problem)) Fail(in, problem.message, kFileStatus, problem.line);
  return block;
}

int Export(const std::vector<Arg>& a, bool force) {
  const marl::formats::TerrainForm& form = FormOf(a[1], "name the terrain to write");
  const Block block = marl::formats::BlockOf(ReadFile(a[0]));
  WriteOut(a[1], {&a[0]}, force, form.write(block));
  return 0;
}

int Import(const std::vector<Arg>& a, bool force) {
  const Block block = ReadTerrain(a[0]);
  Bytes game = ReadFile(a[1]);
  Problem problem;
  if (!marl::formats::PutBlock(game, block, problem)) Fail(a[1], problem.message);
  WriteOut(a[2], {&a[0], &a[1]}, force, game);
  return 0;
}

int Patch(const std::vector<Arg>& a, bool force) {
  const std::string ext = Extension(a[2]);
  if (ext != ".ips" && ext != ".bps") Usage(a[2].text + ": name the patch .ips or .bps");
  const Bytes old_file = ReadFile(a[0]);
  const Bytes new_file = ReadFile(a[1]);
  Bytes patch;
  if (ext == ".bps") {
    patch = marl::formats::MakeBps(old_file, new_file);
  } else {
    Problem problem;
    if (!marl::formats::MakeIps(old_file, new_file, patch, problem)) Fail(a[1], problem.message);
  }
  WriteOut(a[2], {&a[0], &a[1]}, force, patch);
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

bool IsPatch(const Bytes& bytes) {
  return marl::formats::Spells(bytes, 0, "PATCH") || marl::formats::Spells(bytes, 0, "BPS1");
}

int Apply(const std::vector<Arg>& a, bool force) {
  Bytes result;
  if (marl::formats::HoldsLink(a[0].text)) {
    result = ApplyLink(a[0].text, nullptr, ReadFile(a[1]));
  } else {
    const Bytes patch = ReadFile(a[0]);
    const Bytes old_file = ReadFile(a[1]);
    const std::string_view text(reinterpret_cast<const char*>(patch.data()), patch.size());
    Problem problem;
    if (!IsPatch(patch) && marl::formats::HoldsLink(text))
      result = ApplyLink(text, &a[0], old_file);
    else if (!marl::formats::ApplyPatch(patch, old_file, result, problem))
      Fail(a[0], problem.message);
  }
  WriteOut(a[2], {&a[0], &a[1]}, force, result);
  return 0;
}

// The link to NEW's terrain, after `base` (up to its own fragment) when there is one.
int Link(const std::vector<Arg>& a, const std::optional<std::string>& base) {
  const Bytes old_file = ReadFile(a[0]);
  const Bytes new_file = ReadFile(a[1]);
  const auto name = a[1].path.filename().u8string();
  const std::string stem = marl::formats::CopyStem(std::string(name.begin(), name.end()));
  std::string fragment;
  Problem problem;
  if (stem.empty()) Fail(a[1], "has no name before its extension to give the link");
  if (!marl::formats::MakeLink(old_file, new_file, stem, fragment, problem))
    Fail(a[1], problem.message);
  const std::string text = (base ? base->substr(0, base->find('#')) : "") + fragment + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0) {
    Say("", "cannot write the link");
    return kFileStatus;
  }
  return 0;
}

int Diff(const std::vector<Arg>& a) {
  const Block first = marl::formats::BlockOf(ReadFile(a[0]));
  const Block second = marl::formats::BlockOf(ReadFile(a[1]));
  std::string text;
  for (std::size_t c = 0; c < first.size(); ++c)
    if (first[c] != second[c])
      text += std::to_string(c) + ' ' + std::to_string(first[c]) + ' ' + std::to_string(second[c]) +
              '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0) {
    Say("", "cannot write the differences");
    return 2;
  }
  return text.empty() ? 0 : 1;
}

struct Command {
  std::string_view name;
  std::size_t files;
  int (*run)(const std::vector<Arg>&, bool force);
};

// GAME OUT STEP...: the steps read before any file, GAME's terrain shaped, written as import
// writes.
int Shape(const std::vector<Arg>& a, bool force, const std::optional<Arg>& from) {
  if (a.size() < 3) Usage("shape takes GAME, OUT and at least one step");
  std::vector<marl::ShapeStep> steps(a.size() - 2);
  bool copies = false;
  for (std::size_t i = 2; i < a.size(); ++i) {
    std::string reason;
    if (!marl::ParseShapeStep(a[i].text, steps[i - 2], reason)) Usage(a[i].text + ": " + reason);
    copies = copies || steps[i - 2].kind == marl::ShapeKind::kCopy;
  }
  if (from && !copies) Usage("--from is where copy steps read, and no step copies");
  Bytes game = ReadFile(a[0]);
  std::optional<Block> other;
  if (from) other = marl::formats::BlockOf(ReadFile(*from));
  const Block block =
      marl::ShapeBlock(marl::formats::BlockOf(game), steps, other ? &*other : nullptr);
  Problem problem;
  if (!marl::formats::PutBlock(game, block, problem)) Fail(a[0], problem.message);
  std::vector<const Arg*> inputs = {&a[0]};
  if (from) inputs.push_back(&*from);
  WriteOut(a[1], inputs, force, game);
  return 0;
}

int Run(std::vector<Arg> args) {
  bool force = false;
  std::optional<Arg> from;
  std::optional<std::string> base;  // link's --base=
  std::vector<Arg> words;
  bool options = true;
  for (Arg& arg : args) {
    if (options && arg.text == "--") {
      options = false;
    } else if (options && (arg.text == "-h" || arg.text == "--help")) {
      std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
      std::fwrite("\n", 1, 1, stdout);
      std::fwrite(kHelp.data(), 1, kHelp.size(), stdout);
      return 0;
    } else if (options && arg.text == "--version") {
      std::puts("marlterrain " MARLEDIT_VERSION);
      return 0;
    } else if (options && arg.text == "--force") {
      force = true;
    } else if (options && arg.text.starts_with("--from=")) {
      from = Arg{arg.text.substr(7), fs::path(arg.path.native().substr(7))};
    } else if (options && arg.text.starts_with("--base=")) {
      base = arg.text.substr(7);
    } else if (options && arg.text.size() > 1 && arg.text[0] == '-') {
      Usage("unknown option " + arg.text);
    } else {
      words.push_back(std::move(arg));
    }
  }
  if (words.empty()) Usage("no command");
  static constexpr Command kCommands[] = {
      {"export", 2, Export},
      {"import", 3, Import},
      {"patch", 3, Patch},
      {"apply", 3, Apply},
      {"diff", 2, [](const std::vector<Arg>& a, bool) { return Diff(a); }},
      {"link", 2, nullptr},  // run with its --base= below
  };
  const std::string name = words.front().text;
  if (name == "shape") return Shape({words.begin() + 1, words.end()}, force, from);
  if (from) Usage("--from is for shape");
  for (const Command& command : kCommands) {
    if (command.name != name) continue;
    if (words.size() - 1 != command.files)
      Usage(name + " takes " + std::to_string(command.files) + " files");
    if ((name == "diff" || name == "link") && force)
      Usage(name + " writes no file: --force means nothing to it");
    if (base && name != "link") Usage("--base= is for link alone");
    const std::vector<Arg> files(words.begin() + 1, words.end());
    try {
      return command.run != nullptr ? command.run(files, force) : Link(files, base);
    } catch (const Failed& failed) {
      return name == "diff" ? 2 : failed.status;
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

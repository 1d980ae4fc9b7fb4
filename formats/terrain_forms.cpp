/*
 * Keeps one table of the terrain's file forms and answers questions from it. Each row joins a
 * name's ending and a size limit to a function that reads a Block and one that writes it, so a
 * caller can work through a row without knowing its format. Finding a form by name and listing the
 * endings both walk this table, so a new row reaches them without other changes.
 */
#include "formats/terrain_forms.h"

#include <algorithm>
#include <array>

#include "formats/csv.h"
#include "formats/name_ending.h"
#include "formats/png_encoder.h"
#include "formats/profile.h"

namespace marl::formats {
namespace {

// Copies nothing: the view is good only while the bytes live.
std::string_view Text(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::uint32_t BigEndian32(ByteView bytes, std::size_t at) {
  // The casts come before the shifts because a byte of 0x80 or more, shifted by 24 as an int,
  // would reach the sign bit.
  return static_cast<std::uint32_t>(bytes[at]) << 24 |
         static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

constexpr std::array<TerrainForm, 3> kForms = {{
    {".png", "a PNG picture", kPngSignature, "image/png", kLargeFormLimit, true,
     [](const TerrainInput& in, Block& block, Problem& problem) {
       // The bytes here are the picture's decoded RGBA pixels, unlike the CSV and raw rows, which
       // read the file's own bytes.
       return ReadProfile(in.width, in.height, in.bytes, block, problem);
     },
     [](const Block& block) {
       return EncodePng(kColumns, kProfileHeight, PngColour::kGrey, ProfilePixels(block));
     }},
    {".csv", "a CSV table", "", "text/csv", kLargeFormLimit, false,
     [](const TerrainInput& in, Block& block, Problem& problem) {
       return ReadCsv(Text(in.bytes), block, problem);
     },
     [](const Block& block) {
       const std::string text = CsvText(block);
       return Bytes(text.begin(), text.end());
     }},
    {".ter", "a raw terrain", "", "application/octet-stream", kColumns, false,
     [](const TerrainInput& in, Block& block, Problem& problem) {
       return ReadTer(in.bytes, block, problem);
     },
     TerBytes},
}};

}  // namespace

std::span<const TerrainForm> TerrainForms() {
  return kForms;
}

// The pointer is into the constant table, so it stays good for the whole run and is not the
// caller's to free.
const TerrainForm* FormNamed(std::string_view name) {
  for (const TerrainForm& form : kForms)
    if (EndsIn(name, form.extension)) return &form;
  return nullptr;
}

std::string FormEndings() {
  std::string text;
  for (std::size_t i = 0; i < kForms.size(); ++i) {
    // The last ending is joined by "or": ".png, .csv or .ter".
    if (i > 0) text += i + 1 == kForms.size() ? " or " : ", ";
    text += kForms[i].extension;
  }
  return text;
}

bool CheckFileSize(const TerrainForm& form, std::uint64_t size, Problem& problem) {
  if (size <= form.most_bytes) return true;
  problem = {"is " + std::to_string(size) + " bytes, more than a terrain's " +
             std::string(form.extension) + " file holds (" + std::to_string(form.most_bytes) + ")"};
  return false;
}

bool CheckPictureHead(ByteView head, Problem& problem) {
  // True here means only that there is no PNG size to refuse. IHDR stands at 12, after the 8-byte
  // signature and a 4-byte length; width and height follow at 16 and 20.
  if (head.size() < kPictureHeadSize || !Spells(head, 0, kPngSignature) ||
      !Spells(head, 12, "IHDR"))
    return true;
  // A PNG's sizes are below 2^31; anything above is as wrong as any other size.
  const auto size = [&](std::size_t at) {
    return static_cast<int>(std::min<std::uint32_t>(BigEndian32(head, at), 0x7FFFFFFF));
  };
  return CheckProfileSize(size(16), size(20), problem);
}

Bytes TerBytes(const Block& block) {
  return Bytes(block.begin(), block.end());
}

bool ReadTer(ByteView bytes, Block& block, Problem& problem) {
  // The block has a fixed size, so the copy below relies on this exact match.
  if (bytes.size() != block.size()) {
    problem = {"is " + std::to_string(bytes.size()) + " bytes; a terrain is exactly " +
               std::to_string(block.size())};
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), block.begin());
  return true;
}

}  // namespace marl::formats

/*
 * Packs bytes into a zlib stream: two header bytes, deflate blocks and an Adler-32 checksum.
 * ZlibCompress first has Tokens turn the whole input into literals and copies, with MatchFinder
 * looking up earlier places, and then cuts the tokens into blocks. PutBlock works out the size of
 * each block as stored bytes, with the fixed codes and with codes made for it, and writes the
 * smallest. Codes are passed around as lengths, from which Codes derives the bits. One BitWriter
 * serves all blocks in order, because a block may begin in the middle of a byte.
 */
#include "formats/deflate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace marl::formats {
namespace {

constexpr std::size_t kWindow = 32768;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
constexpr int kMaxChain = 4096;         // earlier places with the same three bytes tried
constexpr std::size_t kGoodMatch = 32;  // after a copy this long the lazy look tries a quarter
constexpr std::size_t kTooFar = 4096;   // a 3-byte copy from farther back costs its bytes
// Each block can have codes of its own. At 258 bytes a copy, 16384 tokens can stand for far more
// than 65535 bytes, so a stored block may need several pieces.
constexpr std::size_t kBlockTokens = 16384;
constexpr int kMaxCodeLength = 15;
constexpr int kMaxLengthsCodeLength = 7;
constexpr std::size_t kLiteralsAndLengths = 286;
constexpr std::size_t kDistances = 30;
constexpr unsigned kEndOfBlock = 256;

// Slot i is symbol 257 + i, and the extra bits hold what the length has above the base. Length 20
// falls in slot 12 (base 19): symbol 269, then 1 in two extra bits.
constexpr std::array<unsigned, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Works as the length table does, with the slot itself as the symbol. Distance 100 falls in slot
// 13 (base 97), then 3 in five extra bits. The last slot reaches 24577 + 8191 = 32768, the whole
// window.
constexpr std::array<unsigned, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the lengths of its code-length code.
constexpr std::array<std::size_t, 19> kLengthsOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                       11, 4,  12, 3, 13, 2, 14, 1, 15};

// A byte as it is (distance 0), or a copy of `value` bytes from `distance` back.
struct Token {
  std::uint16_t value = 0;
  std::uint16_t distance = 0;
};

struct Match {
  std::size_t length = 0;
  std::size_t distance = 0;
};

// The earlier places of every three bytes in the window, newest first.
class MatchFinder {
 public:
  // `head_` has the newest place for each hash, and `previous_` links a place to the one before it
  // with the same hash. `previous_` is a ring indexed by place modulo the window, so its size does
  // not grow with the input. `data` is a view and must outlive the finder.
  explicit MatchFinder(ByteView data)
      : data_(data), head_(kHashSize, kNone), previous_(kWindow, kNone) {}

  // The longest copy for the bytes at `at` that is longer than `longer_than`; length 0 when
  // there is none.
  Match Longest(std::size_t at, std::size_t longer_than) const {
    Match best;
    if (at + kMinMatch > data_.size()) return best;
    const std::size_t most = std::min(kMaxMatch, data_.size() - at);
    if (longer_than >= most) return best;
    // From here on `best_length` stays below `most`, which keeps the reads at that offset inside
    // the data.
    std::size_t best_length = longer_than;
    int tries = longer_than >= kGoodMatch ? kMaxChain / 4 : kMaxChain;
    for (std::size_t from = head_[Hash(at)];
         from != kNone && at - from <= kWindow && tries-- > 0;) {
      // A place can beat the best so far only if it also matches at offset `best_length`, so this
      // one comparison spares a full count for most failures. The count starts again from 0
      // because equal hashes do not prove equal bytes. It may run past `at`: in "aaaa" a copy from
      // distance 1 overlaps the bytes it makes, which deflate allows.
      if (data_[from + best_length] == data_[at + best_length]) {
        std::size_t n = 0;
        while (n < most && data_[from + n] == data_[at + n]) ++n;
        if (n > best_length) {
          best_length = n;
          best = {n, at - from};
          if (n == most) break;
        }
      }
      const std::size_t next = previous_[from % kWindow];
      if (next == kNone || next >= from) break;
      from = next;
    }
    return best;
  }

  void Insert(std::size_t at) {
    // The last two places of the data have no three bytes to hash, so they are left out.
    if (at + kMinMatch > data_.size()) return;
    const std::size_t hash = Hash(at);
    previous_[at % kWindow] = head_[hash];
    head_[hash] = at;
  }

 private:
  static constexpr std::size_t kHashSize = 1u << 15;
  static constexpr std::size_t kNone = SIZE_MAX;

  std::size_t Hash(std::size_t at) const {
    // Three bytes are folded into 15 bits, so different triples can share a hash.
    return ((std::size_t{data_[at]} << 10) ^ (std::size_t{data_[at + 1]} << 5) ^ data_[at + 2]) &
           (kHashSize - 1);
  }

  ByteView data_;
  std::vector<std::size_t> head_;
  std::vector<std::size_t> previous_;
};

// The bytes as literals and copies: at each byte the longest copy, unless the next byte
// starts a longer one.
std::vector<Token> Tokens(ByteView data) {
  std::vector<Token> tokens;
  MatchFinder finder(data);
  bool waiting = false;  // the byte before `at` is still to be written, with `before` found there
  Match before;
  std::size_t at = 0;
  while (at < data.size()) {
    Match match;
    // Nothing can be longer than 258, so after such a copy the search is skipped. Otherwise
    // `match` comes back either empty or longer than `before`, and at least 3 long.
    if (before.length < kMaxMatch)
      match = finder.Longest(at, std::max(before.length, kMinMatch - 1));
    // Must follow the search: inserted earlier, `at` would find itself at distance 0, and its ring
    // slot would overwrite the place exactly one window back.
    finder.Insert(at);
    if (match.length == kMinMatch && match.distance > kTooFar) match = {};
    if (waiting && before.length >= kMinMatch && match.length <= before.length) {
      tokens.push_back(
          {static_cast<std::uint16_t>(before.length), static_cast<std::uint16_t>(before.distance)});
      // `before` began one byte back. Found at 10 with length 5, it is settled at `at` = 11 and
      // ends at 15: 10 and 11 are already in the finder, so 12 to 14 are added, which lets later
      // copies start inside this one.
      const std::size_t end = at - 1 + before.length;
      for (std::size_t next = at + 1; next < end; ++next) finder.Insert(next);
      at = end;
      waiting = false;
      before = {};
    } else {
      // Either the previous byte had no copy or this one has a longer copy, so the previous byte
      // goes out as a literal and the decision on this one waits for the next round.
      if (waiting) tokens.push_back({data[at - 1], 0});
      waiting = true;
      before = match;
      ++at;
    }
  }
  // The byte left over is the last of the data, where no 3-byte copy fits, so it is a literal.
  // Empty data never sets `waiting`.
  if (waiting) tokens.push_back({data[at - 1], 0});
  return tokens;
}

// `length` must be at least 3, or the search would run off the front of the table; DistanceSlot
// needs at least 1 in the same way.
std::size_t LengthSlot(unsigned length) {
  std::size_t slot = kLengthBase.size() - 1;
  while (kLengthBase[slot] > length) --slot;
  return slot;
}

std::size_t DistanceSlot(unsigned distance) {
  std::size_t slot = kDistanceBase.size() - 1;
  while (kDistanceBase[slot] > distance) --slot;
  return slot;
}

// Huffman code lengths for symbols of these frequencies, none longer than `limit`: a symbol
// that never occurs gets none, and there are always two codes at least, as decoders want.
std::vector<int> CodeLengths(std::vector<std::uint32_t> frequencies, int limit) {
  // Unused symbols are given frequency 1 until two are in use. A block without copies thus gets
  // codes for distances 0 and 1. `frequencies` must have at least two entries.
  auto used = std::count_if(frequencies.begin(), frequencies.end(), [](auto f) { return f > 0; });
  for (std::size_t i = 0; i < frequencies.size() && used < 2; ++i)
    if (frequencies[i] == 0) {
      frequencies[i] = 1;
      ++used;
    }
  std::vector<std::size_t> symbols;
  for (std::size_t i = 0; i < frequencies.size(); ++i)
    if (frequencies[i] > 0) symbols.push_back(i);
  std::stable_sort(symbols.begin(), symbols.end(),
                   [&](std::size_t a, std::size_t b) { return frequencies[a] < frequencies[b]; });
  // The tree by two queues: the leaves in rising frequency and the joined nodes as made.
  const std::size_t leaves = symbols.size();
  // Leaves take indexes 0 to leaves - 1 and joined nodes follow in the order made, with the root
  // last.
  std::vector<std::uint64_t> weight(2 * leaves - 1);
  std::vector<std::size_t> parent(2 * leaves - 1, 0);
  for (std::size_t i = 0; i < leaves; ++i) weight[i] = frequencies[symbols[i]];
  std::size_t next_leaf = 0;
  std::size_t next_joined = leaves;
  // Joined nodes are made in rising weight, so the lightest node left is at the front of one of
  // the two queues. `next_joined == made` means that no joined node is waiting. Frequencies 1, 1,
  // 2, 4 join as 2, 4, 8 and give depths 3, 3, 2, 1.
  auto lightest = [&](std::size_t made) {
    if (next_leaf < leaves && (next_joined == made || weight[next_leaf] <= weight[next_joined]))
      return next_leaf++;
    return next_joined++;
  };
  for (std::size_t made = leaves; made < 2 * leaves - 1; ++made) {
    const std::size_t a = lightest(made);
    const std::size_t b = lightest(made);
    weight[made] = weight[a] + weight[b];
    parent[a] = parent[b] = made;
  }
  std::vector<int> depth(2 * leaves - 1, 0);
  // A parent has a higher index than its children, so going down from the root finds its depth
  // already set.
  for (std::size_t i = 2 * leaves - 1; i-- > 0;)
    if (i != 2 * leaves - 2) depth[i] = depth[parent[i]] + 1;
  // How many codes of each length; those over the limit shortened, the lengths then moved
  // until they fill the code space exactly.
  std::vector<std::uint32_t> count(static_cast<std::size_t>(limit) + 1, 0);
  for (std::size_t i = 0; i < leaves; ++i)
    ++count[static_cast<std::size_t>(std::min(depth[i], limit))];
  // Space is counted in codes of length `limit`: a code of length n takes 2^(limit - n) of them,
  // and 2^limit is full. Cutting depths to the limit can overfill it.
  std::uint64_t space = 0;
  for (int length = 1; length <= limit; ++length)
    space += std::uint64_t{count[static_cast<std::size_t>(length)]} << (limit - length);
  while (space > (std::uint64_t{1} << limit)) {
    // Each round drops one longest code and splits the longest shorter code into two that are one
    // bit longer, which keeps the number of codes and frees one unit. With limit 3, depths 4, 4,
    // 3, 2, 1 are cut to 3, 3, 3, 2, 1 and take 9 of 8 units; one round gives 3, 3, 3, 3, 1, which
    // takes 8.
    --count[static_cast<std::size_t>(limit)];
    for (int length = limit - 1; length > 0; --length) {
      auto& here = count[static_cast<std::size_t>(length)];
      if (here > 0) {
        --here;
        count[static_cast<std::size_t>(length) + 1] += 2;
        break;
      }
    }
    --space;
  }
  // The rarest symbols take the longest codes.
  std::vector<int> lengths(frequencies.size(), 0);
  std::size_t next = 0;
  for (int length = limit; length > 0; --length)
    for (std::uint32_t n = 0; n < count[static_cast<std::size_t>(length)]; ++n)
      lengths[symbols[next++]] = length;
  return lengths;
}

// Each symbol's canonical code, its bits reversed as they go out first to last.
std::vector<std::uint32_t> Codes(const std::vector<int>& lengths) {
  std::array<std::uint32_t, kMaxCodeLength + 2> count{};
  for (const int length : lengths) ++count[static_cast<std::size_t>(length)];
  // Symbols without a code must not count, or they would shift the first code of every length.
  count[0] = 0;
  std::array<std::uint32_t, kMaxCodeLength + 2> next{};
  // The first code of a length follows the last one of the length before, with a bit added.
  // Lengths 2, 1, 3, 3 give first codes 0, 2 and 6, so the symbols get 10, 0, 110 and 111.
  for (std::size_t length = 1; length <= kMaxCodeLength; ++length)
    next[length] = (next[length - 1] + count[length - 1]) << 1;
  std::vector<std::uint32_t> codes(lengths.size(), 0);
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const int length = lengths[i];
    if (length == 0) continue;
    const std::uint32_t code = next[static_cast<std::size_t>(length)]++;
    std::uint32_t reversed = 0;
    for (int bit = 0; bit < length; ++bit) reversed |= ((code >> bit) & 1u) << (length - 1 - bit);
    codes[i] = reversed;
  }
  return codes;
}

// Deflate's bits go out from the least significant end of each byte.
class BitWriter {
 public:
  explicit BitWriter(Bytes& out) : out_(out) {}
  // `value` must have no bits above `count`, since nothing masks it and they would mix with the
  // next value. Fewer than 8 bits stay pending between calls. Put(1, 1) and then Put(2, 2) leave
  // 101 pending, the first bit lowest.
  void Put(std::uint32_t value, int count) {
    pending_ |= std::uint64_t{value} << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(pending_));
      pending_ >>= 8;
      filled_ -= 8;
    }
  }
  // Fills the rest of a begun byte with zeros; on a byte boundary it adds nothing.
  void ToByte() {
    if (filled_ > 0) out_.push_back(static_cast<std::uint8_t>(pending_));
    pending_ = 0;
    filled_ = 0;
  }
  int Filled() const { return filled_; }

 private:
  Bytes& out_;
  std::uint64_t pending_ = 0;
  int filled_ = 0;
};

// A code-length sequence as the code-length code spells it: a length, or 16 (the last one
// 3-6 times more), 17 (3-10 zeros) or 18 (11-138 zeros), with its extra bits.
struct LengthsSymbol {
  std::uint8_t symbol;
  std::uint8_t extra;
};

std::vector<LengthsSymbol> RunLengths(const std::vector<int>& lengths) {
  std::vector<LengthsSymbol> out;
  for (std::size_t i = 0; i < lengths.size();) {
    const int value = lengths[i];
    std::size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == value) ++run;
    i += run;
    if (value == 0) {
      // A run of 140 zeros becomes 18 for 138 of them, and the two left are too few for 17 and go
      // out as plain zeros.
      while (run >= 11) {
        const std::size_t n = std::min<std::size_t>(run, 138);
        out.push_back({18, static_cast<std::uint8_t>(n - 11)});
        run -= n;
      }
      if (run >= 3) {
        out.push_back({17, static_cast<std::uint8_t>(run - 3)});
        run = 0;
      }
    } else {
      // Symbol 16 repeats the length before it, so the value itself has to go out first. Nine 8s
      // become 8, a 16 for six more, and two plain 8s.
      out.push_back({static_cast<std::uint8_t>(value), 0});
      --run;
      while (run >= 3) {
        const std::size_t n = std::min<std::size_t>(run, 6);
        out.push_back({16, static_cast<std::uint8_t>(n - 3)});
        run -= n;
      }
    }
    for (; run > 0; --run) out.push_back({static_cast<std::uint8_t>(value), 0});
  }
  return out;
}

int LengthsExtraBits(std::uint8_t symbol) {
  return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0;
}

struct Codebook {
  std::vector<int> literal_lengths;
  std::vector<int> distance_lengths;
};

Codebook FixedCodes() {
  // Symbols 286 and 287 do not occur in tokens, but their lengths must be counted: with 152 codes
  // of 8 bits the 9-bit codes start at (48 + 152) * 2 = 400, and without these two they would
  // start too low.
  Codebook book{std::vector<int>(288, 8), std::vector<int>(kDistances, 5)};
  std::fill(book.literal_lengths.begin() + 144, book.literal_lengths.begin() + 256, 9);
  std::fill(book.literal_lengths.begin() + 256, book.literal_lengths.begin() + 280, 7);
  return book;
}

// The bits the tokens and the end of the block take with these codes.
std::uint64_t TokenBits(std::span<const Token> tokens, const Codebook& book) {
  // Must add up the same parts as PutTokens writes, or PutBlock would choose by wrong sizes.
  std::uint64_t bits = static_cast<std::uint64_t>(book.literal_lengths[kEndOfBlock]);
  for (const Token& token : tokens) {
    if (token.distance == 0) {
      bits += static_cast<std::uint64_t>(book.literal_lengths[token.value]);
      continue;
    }
    const std::size_t length = LengthSlot(token.value);
    const std::size_t distance = DistanceSlot(token.distance);
    bits += static_cast<std::uint64_t>(book.literal_lengths[257 + length] + kLengthExtra[length] +
                                       book.distance_lengths[distance] + kDistanceExtra[distance]);
  }
  return bits;
}

void PutTokens(BitWriter& bits, std::span<const Token> tokens, const Codebook& book) {
  const auto literal_codes = Codes(book.literal_lengths);
  const auto distance_codes = Codes(book.distance_lengths);
  for (const Token& token : tokens) {
    if (token.distance == 0) {
      bits.Put(literal_codes[token.value], book.literal_lengths[token.value]);
      continue;
    }
    // A copy goes out as length code, its extra bits, distance code, its extra bits, the order in
    // which a decoder reads them.
    const std::size_t length = LengthSlot(token.value);
    bits.Put(literal_codes[257 + length], book.literal_lengths[257 + length]);
    bits.Put(token.value - kLengthBase[length], kLengthExtra[length]);
    const std::size_t distance = DistanceSlot(token.distance);
    bits.Put(distance_codes[distance], book.distance_lengths[distance]);
    bits.Put(token.distance - kDistanceBase[distance], kDistanceExtra[distance]);
  }
  bits.Put(literal_codes[kEndOfBlock], book.literal_lengths[kEndOfBlock]);
}

// A dynamic block's codes and the header that gives them.
struct DynamicBlock {
  Codebook book;
  std::vector<LengthsSymbol> lengths;
  std::vector<int> lengths_code;
  std::size_t literal_count = 0;
  std::size_t distance_count = 0;
  std::size_t lengths_code_count = 0;
  std::uint64_t header_bits = 0;
};

DynamicBlock Dynamic(std::span<const Token> tokens) {
  std::vector<std::uint32_t> literals(kLiteralsAndLengths, 0);
  std::vector<std::uint32_t> distances(kDistances, 0);
  // The end of the block is written once in each block, so it needs a code even though no token
  // stands for it.
  literals[kEndOfBlock] = 1;
  for (const Token& token : tokens) {
    if (token.distance == 0) {
      ++literals[token.value];
    } else {
      ++literals[257 + LengthSlot(token.value)];
      ++distances[DistanceSlot(token.distance)];
    }
  }
  DynamicBlock block;
  block.book = {CodeLengths(literals, kMaxCodeLength), CodeLengths(distances, kMaxCodeLength)};
  block.literal_count = kLiteralsAndLengths;
  // Unused codes at the end are left out of the header, but 257 must stay, since the header stores
  // the count less 257.
  while (block.literal_count > 257 && block.book.literal_lengths[block.literal_count - 1] == 0)
    --block.literal_count;
  block.distance_count = kDistances;
  while (block.distance_count > 1 && block.book.distance_lengths[block.distance_count - 1] == 0)
    --block.distance_count;
  // Literal and distance lengths form one sequence, so a run may go on from the first into the
  // second.
  std::vector<int> all(block.book.literal_lengths.begin(),
                       block.book.literal_lengths.begin() + static_cast<long>(block.literal_count));
  all.insert(all.end(), block.book.distance_lengths.begin(),
             block.book.distance_lengths.begin() + static_cast<long>(block.distance_count));
  block.lengths = RunLengths(all);
  std::vector<std::uint32_t> counts(19, 0);
  for (const LengthsSymbol& s : block.lengths) ++counts[s.symbol];
  // The limit is 7 because each of these lengths is written in 3 bits.
  block.lengths_code = CodeLengths(counts, kMaxLengthsCodeLength);
  block.lengths_code_count = kLengthsOrder.size();
  // Trimmed in the order of kLengthsOrder, which puts the lengths least likely to be used last;
  // the header cannot give fewer than 4.
  while (block.lengths_code_count > 4 &&
         block.lengths_code[kLengthsOrder[block.lengths_code_count - 1]] == 0)
    --block.lengths_code_count;
  block.header_bits = 5 + 5 + 4 + 3 * block.lengths_code_count;
  for (const LengthsSymbol& s : block.lengths)
    block.header_bits +=
        static_cast<std::uint64_t>(block.lengths_code[s.symbol] + LengthsExtraBits(s.symbol));
  return block;
}

void PutDynamicHeader(BitWriter& bits, const DynamicBlock& block) {
  bits.Put(static_cast<std::uint32_t>(block.literal_count - 257), 5);
  bits.Put(static_cast<std::uint32_t>(block.distance_count - 1), 5);
  bits.Put(static_cast<std::uint32_t>(block.lengths_code_count - 4), 4);
  for (std::size_t i = 0; i < block.lengths_code_count; ++i)
    bits.Put(static_cast<std::uint32_t>(block.lengths_code[kLengthsOrder[i]]), 3);
  const auto codes = Codes(block.lengths_code);
  for (const LengthsSymbol& s : block.lengths) {
    bits.Put(codes[s.symbol], block.lengths_code[s.symbol]);
    bits.Put(s.extra, LengthsExtraBits(s.symbol));
  }
}

// One block of tokens, which stand for `raw`, in the form that takes the fewest bits.
void PutBlock(BitWriter& bits, std::span<const Token> tokens, ByteView raw, bool last) {
  const DynamicBlock dynamic = Dynamic(tokens);
  const Codebook fixed = FixedCodes();
  const std::uint64_t dynamic_bits = dynamic.header_bits + TokenBits(tokens, dynamic.book);
  const std::uint64_t fixed_bits = TokenBits(tokens, fixed);
  constexpr std::size_t kStoredMost = 65535;
  // At least one piece, so that a block of no bytes still has a size.
  const std::size_t pieces = std::max<std::size_t>(1, (raw.size() + kStoredMost - 1) / kStoredMost);
  // Each piece costs 3 bits of block head, up to 7 of padding and 32 for the size and its
  // complement. As the padding is taken at its most, 100 bytes count as 842 bits.
  const std::uint64_t stored_bits = 8 * raw.size() + pieces * (3 + 7 + 32);
  if (stored_bits < std::min(dynamic_bits, fixed_bits)) {
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      const ByteView part =
          raw.subspan(piece * kStoredMost, std::min(kStoredMost, raw.size() - piece * kStoredMost));
      // A piece is a block of its own to a decoder, so the mark of the last block goes on the
      // final piece alone.
      bits.Put(last && piece + 1 == pieces ? 1 : 0, 1);
      bits.Put(0, 2);
      // The size of a stored block starts on a byte boundary.
      bits.ToByte();
      const auto size = static_cast<std::uint32_t>(part.size());
      bits.Put(size & 0xFFFFu, 16);
      bits.Put(~size & 0xFFFFu, 16);
      for (const std::uint8_t byte : part) bits.Put(byte, 8);
    }
    return;
  }
  bits.Put(last ? 1 : 0, 1);
  if (fixed_bits <= dynamic_bits) {
    bits.Put(1, 2);
    PutTokens(bits, tokens, fixed);
  } else {
    bits.Put(2, 2);
    PutDynamicHeader(bits, dynamic);
    PutTokens(bits, tokens, dynamic.book);
  }
}

// For the single byte 97 both sums become 98 and the result is 0x00620062; no bytes give 1.
std::uint32_t Adler32(ByteView data) {
  constexpr std::uint32_t kBase = 65521;
  constexpr std::size_t kRun = 5552;  // the most bytes before the sums can overflow
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::size_t start = 0; start < data.size(); start += kRun) {
    for (const std::uint8_t byte : data.subspan(start, std::min(kRun, data.size() - start))) {
      a += byte;
      b += a;
    }
    a %= kBase;
    b %= kBase;
  }
  return (b << 16) | a;
}

}  // namespace

Bytes ZlibCompress(ByteView data) {
  // Read as one number, 0x78DA is 30938, a multiple of 31, as a zlib header has to be.
  Bytes out = {0x78, 0xDA};  // deflate with a 32 KiB window, the best compression
  BitWriter bits(out);
  const std::vector<Token> tokens = Tokens(data);
  std::size_t covered = 0;
  // The test for 0 gives empty data one block, since a deflate stream needs a last block.
  for (std::size_t start = 0; start < tokens.size() || start == 0; start += kBlockTokens) {
    const std::span<const Token> block =
        std::span(tokens).subspan(start, std::min(kBlockTokens, tokens.size() - start));
    // The number of input bytes the block's tokens stand for; `covered` moves on by it, so that
    // the raw bytes handed to PutBlock match its tokens.
    std::size_t bytes = 0;
    for (const Token& token : block) bytes += token.distance == 0 ? 1 : token.value;
    PutBlock(bits, block, data.subspan(covered, bytes), start + kBlockTokens >= tokens.size());
    covered += bytes;
  }
  // The checksum starts on a byte boundary and goes out highest byte first, unlike the bits before
  // it.
  bits.ToByte();
  const std::uint32_t adler = Adler32(data);
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(adler >> shift));
  return out;
}

}  // namespace marl::formats

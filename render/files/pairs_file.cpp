/*
 * Writes a stimulus's pairs as CSV rows, either gathered into one string (PairsText) or streamed
 * through a sink in pieces (WritePairsText). PairsText is WritePairsText with a sink that appends
 * to its own string, so both give the same text. Each cell is read as a double and formatted by
 * its column's type in this stimulus.
 */
#include "pairs_file.h"

#include "decimal.h"
#include "pair_columns.h"

namespace vorlane::render {

// Always writes the header, since WritePairsText's header defaults to true.
std::string PairsText(const Stimulus& stimulus, std::optional<uint32_t> frame) {
  std::string text;
  WritePairsText(
      stimulus, [&](const char* data, size_t size) { text.append(data, size); }, frame);
  return text;
}

void WritePairsText(const Stimulus& stimulus, const std::function<void(const char*, size_t)>& sink,
                    std::optional<uint32_t> frame, bool header) {
  // Text is handed to the sink once it reaches 64 KiB; the reserve's extra 256 bytes leave room
  // for the row that crosses that size.
  constexpr size_t kPiece = 1 << 16;
  const std::vector<PairColumnDeclaration>& columns = PairColumnDeclarations();
  std::string text;
  if (header) {
    if (frame) text = "frame,";
    for (size_t c = 0; c < columns.size(); ++c) {
      text += columns[c].info.name;
      text += c + 1 < columns.size() ? ',' : '\n';
    }
  }
  std::vector<api::ColumnType> types;
  // Column types depend on the stimulus, so they are worked out once per file rather than once per
  // row.
  for (const PairColumnDeclaration& column : columns) types.push_back(TypeIn(column.info, stimulus));
  // Built once: frame 3 gives "3," in front of every row, and no frame gives nothing.
  const std::string frame_field = frame ? std::to_string(*frame) + "," : std::string();
  text.reserve(kPiece + 256);
  for (size_t k = 0; k < stimulus.pairs.size(); ++k) {
    text += frame_field;
    for (size_t c = 0; c < columns.size(); ++c) {
      const double value = columns[c].read(stimulus, k);
      switch (types[c]) {
        case api::ColumnType::Int32: text += std::to_string(static_cast<int32_t>(value)); break;
        case api::ColumnType::Float64: text += ShortDecimal(value); break;
        case api::ColumnType::Bool: text += value != 0 ? '1' : '0'; break;
        case api::ColumnType::Code: text += PolarityWord(static_cast<uint8_t>(value)); break;
      }
      text += c + 1 < columns.size() ? ',' : '\n';
    }
    // Checked only after a whole row, so each piece ends at a row's end.
    if (text.size() >= kPiece) {
      sink(text.data(), text.size());
      text.clear();
    }
  }
  // Passes whatever is left, even nothing (no pairs and no header gives a call of size 0).
  sink(text.data(), text.size());
}

}  // namespace vorlane::render

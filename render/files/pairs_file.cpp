#include "pairs_file.h"

#include "decimal.h"

namespace vorlane::render {

std::string PairsText(const Stimulus& stimulus) {
  std::string text;
  WritePairsText(stimulus, [&](const char* data, size_t size) { text.append(data, size); });
  return text;
}

void WritePairsText(const Stimulus& stimulus, const std::function<void(const char*, size_t)>& sink) {
  constexpr size_t kPiece = 1 << 16;
  std::string text = "column,row,dot_x,dot_y,partner_x,partner_y,p1_x,p1_y,p2_x,p2_y,angle,signal,drawn,polarity\n";
  text.reserve(kPiece + 256);
  for (const PairRecord& r : stimulus.pairs) {
    for (int32_t v : {r.column, r.row, r.dot_x, r.dot_y, r.partner_x, r.partner_y, r.p1_x, r.p1_y, r.p2_x, r.p2_y}) {
      text += std::to_string(v);
      text += ',';
    }
    text += ShortDecimal(r.angle);
    text += r.signal ? ",1," : ",0,";
    text += r.drawn ? "1," : "0,";
    text += PolarityWord(r.polarity);
    text += '\n';
    if (text.size() >= kPiece) {
      sink(text.data(), text.size());
      text.clear();
    }
  }
  sink(text.data(), text.size());
}

}  // namespace vorlane::render

#include "pairs_file.h"

#include "decimal.h"

namespace vorlane::render {

std::string PairsText(const Stimulus& stimulus, std::optional<uint32_t> frame) {
  std::string text;
  WritePairsText(
      stimulus, [&](const char* data, size_t size) { text.append(data, size); }, frame);
  return text;
}

void WritePairsText(const Stimulus& stimulus, const std::function<void(const char*, size_t)>& sink,
                    std::optional<uint32_t> frame, bool header) {
  constexpr size_t kPiece = 1 << 16;
  std::string text;
  if (header) {
    if (frame) text = "frame,";
    text +=
        "column,row,dot_x,dot_y,partner_x,partner_y,p1_x,p1_y,p2_x,p2_y,angle,signal,drawn,polarity,p1_shown,"
        "p2_shown\n";
  }
  const std::string frame_field = frame ? std::to_string(*frame) + "," : std::string();
  text.reserve(kPiece + 256);
  const bool exact = !stimulus.exact.empty();
  for (size_t k = 0; k < stimulus.pairs.size(); ++k) {
    const PairRecord& r = stimulus.pairs[k];
    text += frame_field;
    text += std::to_string(r.column);
    text += ',';
    text += std::to_string(r.row);
    text += ',';
    if (exact) {
      // The pair's exact places.
      const ExactPair& p = stimulus.exact[k];
      for (double v : {p.dot_x, p.dot_y, p.partner_x, p.partner_y, p.p1_x, p.p1_y, p.p2_x, p.p2_y}) {
        text += ShortDecimal(v);
        text += ',';
      }
    } else {
      for (int32_t v : {r.dot_x, r.dot_y, r.partner_x, r.partner_y, r.p1_x, r.p1_y, r.p2_x, r.p2_y}) {
        text += std::to_string(v);
        text += ',';
      }
    }
    text += ShortDecimal(r.angle);
    text += r.signal ? ",1," : ",0,";
    text += r.drawn ? "1," : "0,";
    text += PolarityWord(r.polarity);
    const bool p1_shown = exact ? stimulus.exact[k].p1_shown : r.drawn;
    const bool p2_shown = exact ? stimulus.exact[k].p2_shown : r.drawn;
    text += p1_shown ? ",1" : ",0";
    text += p2_shown ? ",1" : ",0";
    text += '\n';
    if (text.size() >= kPiece) {
      sink(text.data(), text.size());
      text.clear();
    }
  }
  sink(text.data(), text.size());
}

}  // namespace vorlane::render

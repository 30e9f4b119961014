// Throughput of fold_text over store listing texts: app titles and
// descriptions in the scripts the stores serve, as search pages and listings
// bring them in.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "quor-core/text/fold.h"

namespace {

const std::vector<std::string> kLatin = {
    "Photo Editor & Collage Maker",
    "Pixel Art: Color by Number™ – Relaxing Games for Adults",
    "Edit photos like a pro with filters, frames, stickers and 100+ fonts. Make collages, "
    "remove backgrounds and share your stories on Instagram, TikTok & WhatsApp in seconds!",
    "Météo France – Prévisions & Radar",
    "Café-Crème: Rezepte für Kaffeeliebhaber",
    "Traductor de Voz – Español, Inglés y más idiomas sin conexión",
    "Fahrplan & Tickets für Straßenbahn, Bus und Zug. Echtzeit-Abfahrten, Störungsmeldungen "
    "und Verbindungen in ganz Deutschland – einfach, schnell & kostenlos.",
    "Meditação Guiada: Sono, Ansiedade e Foco",
    "İstanbul Ulaşım Rehberi – Metro, Otobüs, Vapur",
    "Học tiếng Anh mỗi ngày: từ vựng, ngữ pháp và luyện nghe",
};

// Texts in Cyrillic, polytonic Greek, Japanese, Chinese, Korean, Thai and Arabic, and one made
// mostly of emoji, where every character takes several UTF-8 bytes.
const std::vector<std::string> kOther = {
    "Йога для начинающих: растяжка и медитация",
    "Погода на 14 дней – точный прогноз, радар осадков и уведомления о грозах для вашего города.",
    "Ἀθήνα Οδηγός – Χάρτες, Μουσεία και Εστιατόρια",
    "写真加工アプリ – かわいいフィルターとスタンプ",
    "毎日の家計簿をかんたん管理。レシート読み取り、グラフ表示、予算アラートで無駄遣いを防ぎます。",
    "修图神器 – 美颜相机与视频剪辑",
    "사진 편집기 – 필터, 스티커, 콜라주 메이커",
    "แอปแปลภาษา – แปลเสียงและข้อความได้ทันที",
    "مترجم صوتي فوري – عربي إنجليزي بدون إنترنت",
    "🎮 Puzzle Quest 2 ✨ Match-3 RPG ⚔️🛡️",
};

// Both corpora in one list, Latin first: 20 texts.
std::vector<std::string> mixed() {
  std::vector<std::string> corpus = kLatin;
  corpus.insert(corpus.end(), kOther.begin(), kOther.end());
  return corpus;
}

// The corpus size is summed once, outside the timed loop; each iteration folds every text, and
// DoNotOptimize keeps each result from being dropped.
void fold_corpus(benchmark::State& state, const std::vector<std::string>& corpus) {
  std::size_t bytes = 0;
  for (const std::string& text : corpus) bytes += text.size();
  for (auto _ : state) {
    for (const std::string& text : corpus) benchmark::DoNotOptimize(quor_core::fold_text(text));
  }
  // Throughput counts UTF-8 input bytes, not characters, so a three-byte kana weighs three times
  // an ASCII letter.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_FoldTextMixed(benchmark::State& state) {
  fold_corpus(state, mixed());
}
void BM_FoldTextLatin(benchmark::State& state) {
  fold_corpus(state, kLatin);
}
void BM_FoldTextOtherScripts(benchmark::State& state) {
  fold_corpus(state, kOther);
}

}  // namespace

// No iteration count is set, so the library picks one for each run.
BENCHMARK(BM_FoldTextMixed);
BENCHMARK(BM_FoldTextLatin);
BENCHMARK(BM_FoldTextOtherScripts);

// Cost of one keystroke (a character typed, then taken back with Backspace) in a text field holding
// 10,000 characters, against the same keystroke in a field holding 10.
#include <benchmark/benchmark.h>

#include <string>

#include "Baseline.h"
#include "controls/Ocontrol.h"
#include "engine/FrameThread.h"
#include "engine/Owindow.h"

namespace {

// A field in `window` holding `length` characters, the caret at the end.
OEdit* FieldOf(OWindow* window, int length, float y) {
    auto* edit = new OEdit;
    edit->MakeEdit("", nullptr, 0, 1, 2, true, nullptr);
    edit->SetSize(200, 30, 0);
    edit->SetPosition(20, y, 0);
    window->AddObject(edit);
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    edit->SetText(text.c_str());
    edit->SetCaret(length);
    return edit;
}

void Keystroke(OEdit* edit) {
    edit->CharInput('m');
    edit->InputDown(OEdit::kKeyBackspace, 0, 0);
    edit->InputUp(OEdit::kKeyBackspace, 0, 0);
}

void BM_KeystrokeAtTenThousandVsTenCharacters(benchmark::State& state) {
    gw::engine::WindowCreation().styleFlags = 7;
    gw::engine::WindowCreation().requestedWidth = 400;
    gw::engine::WindowCreation().requestedHeight = 200;
    auto* window = new OWindow(nullptr);
    window->Create();
    OEdit* shortField = FieldOf(window, 10, 20);
    OEdit* longField = FieldOf(window, 10000, 80);
    Keystroke(shortField);  // the first keystroke measures the characters' widths
    Keystroke(longField);
    double perLong = 0, perShort = 0;
    for (auto _ : state) {
        const auto [longNs, shortNs] = gw::bench::BestPairedNanoseconds(
            200, [&] { Keystroke(longField); }, [&] { Keystroke(shortField); });
        perLong = longNs;
        perShort = shortNs;
    }
    state.counters["ns_at_10000"] = perLong;
    state.counters["ns_at_10"] = perShort;
    state.counters["ratio"] = perShort > 0 ? perLong / perShort : 0;
    window->Dispose();
}
BENCHMARK(BM_KeystrokeAtTenThousandVsTenCharacters)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Prints what the core gives for fixed pseudo-random inputs, texts as read and doubles as bits,
// so that two builds (x86-64 and arm64) can be compared line by line: scripts/arm64-compare.
// F: FormatFixed of 3,000 values with 0-18 decimals; P: ParseReal of 2,000 texts of 20-30
// digits; E: loans with one of principal, term, interest, payment 0 (every fourth with values
// from 1e-30 to 1e300, to meet the faults): the box texts, five stored values, the schedule's
// length and last balance, or the fault. Every draw is a statement of its own, so that no
// compiler's order of evaluation changes the inputs.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>
#include "loan/amortization_rows.h"
#include "loan/loan_engine.h"
#include "numtext/number_text.h"

static std::uint64_t Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}
struct View : LoanView {
  std::string text[5];
  void SetFieldText(LoanField f, const std::string& t) override { text[f] = t; }
  void SetFieldColor(LoanField, FieldColor) override {}
};
int main(int argc, char** argv) {
  const int loans = argc > 1 ? std::atoi(argv[1]) : 300;
  std::mt19937_64 rng(20261217);
  auto uniform = [&](std::uint64_t n) { return rng() % n; };
  // FormatFixed: 3000 doubles of random bits in a loan's range, random decimals.
  for (int i = 0; i < 3000; ++i) {
    const double fraction = double(rng() >> 11) * 0x1p-53;
    double v = fraction * double(std::uint64_t(1) << uniform(40));
    int d = int(uniform(19));
    std::printf("F %d %s\n", i, FormatFixed(v, 0, d).c_str());
  }
  // ParseReal: 2000 texts of 20 to 30 digits, a point somewhere.
  for (int i = 0; i < 2000; ++i) {
    std::string t;
    int n = 20 + int(uniform(11));
    for (int k = 0; k < n; ++k) t += char('0' + uniform(10));
    t.insert(1 + uniform(n - 1), ".");
    std::printf("P %d %s %016" PRIx64 "\n", i, t.c_str(), Bits(ParseReal(t)));
  }
  // The engine: loans with one of four values 0, random units; box texts, values and faults.
  const double units[] = {kYearly, kMonthly, kWeekly};
  for (int i = 0; i < loans; ++i) {
    View view;
    LoanEngine engine(view);
    engine.ResetLoan();
    std::string in[5];
    auto draw = [&](std::uint64_t n) { return std::to_string(uniform(n)); };
    in[lfPrincipal] = std::to_string(1000 + uniform(500000));
    in[lfPrincipal] += "." + draw(100);
    in[lfTerm] = std::to_string(1 + uniform(30));
    in[lfInterest] = draw(20);
    in[lfInterest] += "." + draw(1000);
    in[lfPayment] = std::to_string(50 + uniform(20000));
    in[lfPayment] += "." + draw(100);
    const bool balloon = uniform(4) == 0;
    in[lfBalloon] = balloon ? draw(1000) : "0";
    if (i % 4 == 3) {  // extreme values, to meet the faults: 1e-30 .. 1e300
      for (std::string& text : in) {
        text = draw(10);
        text += "e" + std::to_string(int(uniform(331)) - 30);
      }
    }
    in[uniform(4)] = "0";
    const double termUnit = units[uniform(3)];
    const double frequency = units[uniform(3)];
    std::string result;
    try {
      engine.SetTermUnit(termUnit);
      engine.SetPaymentFrequency(frequency);
      for (int f : {lfBalloon, lfPrincipal, lfTerm, lfInterest, lfPayment})
        engine.CommitFieldText(LoanField(f), in[f]);
      const LoanValues& v = engine.Values();
      char bits[200];
      std::snprintf(bits, sizeof bits,
                    "%016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %016" PRIx64,
                    Bits(v.Principal), Bits(v.Term), Bits(v.InterestRate), Bits(v.Payment),
                    Bits(v.PeriodRate));
      result = bits;
      if (v.SolvedField != sfNone && v.Payment > 0) {
        try {
          auto rows = ScheduleRows(v);
          double last = rows.empty() ? 0 : rows.back().closing;
          char s[80];
          std::snprintf(s, sizeof s, " rows %zu last %016" PRIx64 " %s", rows.size(), Bits(last),
                        FormatFixed(last, 0, 2).c_str());
          result += s;
        } catch (const std::exception& e) {
          result += std::string(" schedule ") + typeid(e).name();
        }
      }
    } catch (const std::exception& e) {
      result = std::string("fault ") + typeid(e).name();
    }
    std::string texts;
    for (auto& t : view.text) texts += "[" + t + "]";
    std::printf("E %d %s|%s\n", i, texts.c_str(), result.c_str());
  }
}

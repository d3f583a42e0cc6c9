#pragma once

// The one record of the loan's values, their units and the engine's bookkeeping.

#include <cstdint>

/// What the engine solves; SolvedField holds one of these codes.
enum SolvedFieldCode : std::int32_t {
  sfNone = 0,
  sfInterest = 1,
  sfTerm = 2,
  sfPrincipal = 3,
  sfPayment = 4,
};

/// The term units and payment frequencies the window offers, per year.
inline constexpr double kYearly = 1.0;
inline constexpr double kMonthly = 12.0;
inline constexpr double kWeekly = 52.14;

/// The one record of a loan's values, their units, the per-period quantities derived from them
/// and the engine's bookkeeping.
struct LoanValues {
  std::int32_t KnownCount = 0;    ///< values among interest, term, principal, payment above zero
  std::int32_t TermUnsolved = 0;  ///< 1 when this recalculation's term solve found no term
  std::int32_t SolvedField = sfNone;
  double TermUnitsPerYear = 0;    ///< 1 years, 12 months, 52.14 weeks
  double PaymentsPerYear = 0;     ///< 1 yearly, 12 monthly, 52.14 weekly
  double PeriodRate = 0;          ///< interest per payment period, as a fraction
  double InterestRate = 0;        ///< percent per year
  double Payment = 0;             ///< per payment period
  double AmortizingPayment = 0;   ///< Payment - BalloonInterest
  double BalloonInterest = 0;     ///< Balloon * PeriodRate
  double AmortizedPrincipal = 0;  ///< Principal - Balloon
  double Principal = 0;
  double Term = 0;         ///< in term units
  double PeriodCount = 0;  ///< payment periods
  double Balloon = 0;      ///< still owed at the end
};

#pragma once

#include <QString>

// The reports' fixed lines as they must come out, blank for blank.

inline const QString kLoanValuesLine5 =
    "              Loan Calculator  v1.2               (c) LoanCalc Team, '26";

inline const QString kScheduleTitle = "         Amortization Schedule";

inline const QString kColumnHeadings =
    "          Payment #       Payment Amt.    Interest Amt     Principal Amt    Balance";

/// A schedule row with each value right-aligned in its width (4, 6, 6, 8 and 8 characters).
inline QString ScheduleRow(const char* n, const char* payment, const char* interest,
                           const char* principalPart, const char* balance) {
  return QString(
             "          %1                     $%2               $%3               $%4"
             "           $%5")
      .arg(n, 4)
      .arg(payment, 6)
      .arg(interest, 6)
      .arg(principalPart, 8)
      .arg(balance, 8);
}

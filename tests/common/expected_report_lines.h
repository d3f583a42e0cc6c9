#pragma once

#include <QString>
#include <ostream>
#include <vector>

#include "common/table_case.h"
#include "common/test_loans.h"

using table_case::PrintTo;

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

/// A loan values report as both the drawing and the printing tests expect it: its title and
/// lines 12, 13, 14 and 16. Lines 1 to 5 are the same for every loan; line 10 is the title after
/// twelve blanks.
struct ExpectedLoanValues {
  const char* name;
  LoanValues loan;
  QString title;
  QString line12, line13, line14, line16;
};

inline const std::vector<ExpectedLoanValues>& ExpectedLoanValuesReports() {
  static const std::vector<ExpectedLoanValues> reports = {
      {"WorkedValuesInYears", ValuesLoan(1000, 12, 0.5, 1, 172.55), "Car loan",
       "        Loan Amount    :$ 1000.00", "        Interest Rate    :     12.00%",
       "        Term             :     0.5 yrs", "        Payment       :   $172.55"},
      {"Months", ValuesLoan(1000, 12, 6, 12, 172.55), "Car loan",
       "        Loan Amount    :$ 1000.00", "        Interest Rate    :     12.00%",
       "        Term             :     6.0 mnths", "        Payment       :   $172.55"},
      {"WeeksAndValuesWiderThanTheirWidths", ValuesLoan(1234567.5, 8.5, 26, 52.14, 1234.5), "Boat",
       "        Loan Amount    :$1234567.50", "        Interest Rate    :     8.50%",
       "        Term             :    26.0 weeks", "        Payment       :   $1234.50"},
      // An empty title still makes a line with text: its twelve blanks.
      {"EmptyTitle", ValuesLoan(1000, 12, 0.5, 1, 172.55), "", "        Loan Amount    :$ 1000.00",
       "        Interest Rate    :     12.00%", "        Term             :     0.5 yrs",
       "        Payment       :   $172.55"},
  };
  return reports;
}

/// A schedule as both the drawing and the printing tests expect it: printed with the title
/// "House", its lines from line 5 on, empty lines as "".
struct ExpectedSchedule {
  const char* name;
  LoanValues loan;
  std::vector<QString> lines;
};

inline std::vector<QString> Joined(std::vector<QString> head, const std::vector<QString>& rows) {
  head.insert(head.end(), rows.begin(), rows.end());
  return head;
}

inline const std::vector<ExpectedSchedule>& ExpectedSchedules() {
  const QString title = "        House";
  const QString balloon500 = "           Baloon Amount : $  500.00";
  // Principal 1000 at 0.01 per period, paid 172.55: the last payment is lowered to 172.54.
  const std::vector<QString> workedRows = {ScheduleRow("1", "172.55", "10.00", "162.55", "837.45"),
                                           ScheduleRow("2", "172.55", "8.37", "164.18", "673.27"),
                                           ScheduleRow("3", "172.55", "6.73", "165.82", "507.46"),
                                           ScheduleRow("4", "172.55", "5.07", "167.48", "339.98"),
                                           ScheduleRow("5", "172.55", "3.40", "169.15", "170.83"),
                                           ScheduleRow("6", "172.54", "1.71", "170.83", "0.00")};
  static const std::vector<ExpectedSchedule> schedules = {
      {"WorkedExample", ScheduleLoan(1000, 0.01, 172.55, 0),
       Joined({kScheduleTitle, "", title, "", kColumnHeadings}, workedRows)},
      {"BalloonReachedExactly",
       ScheduleLoan(1000, 0.01, 175.01, 500),
       {kScheduleTitle, "", title, "", balloon500, "", kColumnHeadings,
        ScheduleRow("1", "175.01", "10.00", "165.01", "834.99"),
        ScheduleRow("2", "175.01", "8.35", "166.66", "668.33"),
        ScheduleRow("3", "175.01", "6.68", "168.33", "500.00")}},
      {"BalloonMissedByThreeCents",
       ScheduleLoan(1000, 0.01, 175.00, 500),
       {kScheduleTitle, "", title, "", balloon500, "", kColumnHeadings,
        ScheduleRow("1", "175.00", "10.00", "165.00", "835.00"),
        ScheduleRow("2", "175.00", "8.35", "166.65", "668.35"),
        ScheduleRow("3", "175.00", "6.68", "168.32", "500.03"),
        ScheduleRow("4", "175.00", "5.00", "170.00", "330.03")}},
      {"SmallBalloonClearedByTheLastPayment", ScheduleLoan(1000, 0.01, 172.55, 1),
       Joined({kScheduleTitle, "", title, "", "           Baloon Amount : $    1.00", "",
               kColumnHeadings},
              workedRows)},
      // 1000.00 takes seven characters where six are reserved: that row is 109 long.
      {"PaymentWiderThanItsWidth",
       ScheduleLoan(1000, 0.01, 1000, 0),
       {kScheduleTitle, "", title, "", kColumnHeadings,
        ScheduleRow("1", "1000.00", "10.00", "990.00", "10.00"),
        ScheduleRow("2", "10.10", "0.10", "10.00", "0.00")}},
      {"PrincipalZero",
       ScheduleLoan(0, 0.01, 172.55, 0),
       {kScheduleTitle, "", title, "", kColumnHeadings}},
  };
  return schedules;
}

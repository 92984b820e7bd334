// SPDX-License-Identifier: MIT
#ifndef QV_CORE_LOCAL_DATE_H_
#define QV_CORE_LOCAL_DATE_H_

/// A date on the local calendar, as the clock gives it and the INF shows
/// it; all zero when the clock could not be read.
struct LocalDate {
  int month = 0;
  int day = 0;
  int year = 0;
};

#endif  // QV_CORE_LOCAL_DATE_H_

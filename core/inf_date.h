// SPDX-License-Identifier: MIT
#ifndef QV_CORE_INF_DATE_H_
#define QV_CORE_INF_DATE_H_

/// A local calendar date, the INF's driver date; all zero when the clock
/// could not be read.
struct InfDate {
  int month = 0;
  int day = 0;
  int year = 0;
};

#endif  // QV_CORE_INF_DATE_H_

#pragma once

// The demo installation's data: a handful of clients with their deposits and a believable day of
// exchange-traded currency derivatives on NSE, so that a refresh of the main window has figures
// to show.
//
// The day is made for a date and made again for each later date the demo is started on:
// positions brought forward from the weekday before, the contracts that trade on that date
// (the near and next monthly expiries), live rates in the NSE broadcast master (the refresh
// reads its prices from there, whatever the date), SPAN risk parameters, and the day's NSE trade
// file in the working folder, which the refresh imports like any other trade file.

#include <QDate>

namespace tv {

class Database;
class InstallationSettings;

// Makes a new installation a demo one: its clients, deposits and exposure-margin rates, the
// settings that point the refresh at the demo's trade file and at broadcast rates, then the day
// of `day`.
void SeedDemo(Database& db, const InstallationSettings& settings, const QDate& day);

// Brings a demo installation to `day`. On a date other than the demo's last one the demo's
// contracts, rates, risk parameters and trades are replaced by those of `day`; the day's trade
// file is written each time. Returns false, touching nothing, when the database is not a demo.
bool PrepareDemoDay(Database& db, const InstallationSettings& settings, const QDate& day);

// The monthly expiry of currency futures in `month`: two weekdays before the month's last
// weekday (exchange holidays are not looked at).
QDate DemoMonthlyExpiry(int year, int month);

}  // namespace tv

#!/usr/bin/perl
# Writes market_watch.xls, the .xls fixture of the Excel market-watch rate import's tests (run
# once; the file is kept with the tests). Needs Spreadsheet::WriteExcel (Debian:
# libspreadsheet-writeexcel-perl). The tests write the same sheet as .xlsx themselves
# (excel_rate_import_test.cpp, kMarketWatch): keep the two alike.
use strict;
use warnings;
use Spreadsheet::WriteExcel;

my @headings = ('Symbol', 'Expiry Date', 'Strike Price', 'Option Type', 'Buy Qty', 'Buy Price',
                'Sell Qty', 'Sell Price', 'LTP', 'Open', 'High', 'Low');
# Empty strings are empty cells.
my @rows = (
    ['USDINR',  '26DEC2026', 0,    '',   100, 83.24, 200, 83.26, 83.25,  83.1, 83.3, 83.0],
    ['10YGS7',  '26DEC2026', 0,    '',   5,   101.4, 5,   101.6, 101.5,  101,  102,  100],
    ['USDINR',  '26DEC2026', 84,   'CE', 10,  0.74,  10,  0.76,  0.75,   0.7,  0.8,  0.6],
    ['eurinr',  '26DEC2026', 0,    '',   1,   90.4,  1,   90.6,  90.5,   90,   91,   89],
    ['JPYINR ', '26DEC2026', 0,    '',   1,   55.1,  1,   55.2,  55.125, 55,   56,   54],
    ['EURUSD',  '26DEC2026', '',   '',   1,   1.08,  1,   1.09,  1.0825, 1.08, 1.09, 1.07],
    ['GBPINR',  '26DEC2026', 0,    '',   1,   104,   1,   105,   '',     '',   '',   ''],
    ['USDINR',  '26DEC2026', 83.5, 'PE', 1,   0.31,  1,   0.32,  0.3125, 0.3,  0.4,  0.2],
);

my $book = Spreadsheet::WriteExcel->new('market_watch.xls') or die "cannot write market_watch.xls";
my $sheet = $book->add_worksheet('MarketWatch');
for my $c (0 .. $#headings) { $sheet->write_string(0, $c, $headings[$c]); }
for my $r (0 .. $#rows) {
    for my $c (0 .. $#{ $rows[$r] }) {
        my $v = $rows[$r][$c];
        next if $v eq '';
        if ($c == 0 || $c == 1 || $c == 3) { $sheet->write_string($r + 1, $c, $v); }
        else { $sheet->write_number($r + 1, $c, $v); }
    }
}
$book->close();

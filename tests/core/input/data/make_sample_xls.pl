#!/usr/bin/perl
# Writes sample.xls, the .xls fixture of the workbook reader's tests (run once; the file is kept
# with the tests). Needs Spreadsheet::WriteExcel (Debian: libspreadsheet-writeexcel-perl).
# The same table is written as .xlsx by the tests themselves.
use strict;
use warnings;
use Spreadsheet::WriteExcel;

my $book = Spreadsheet::WriteExcel->new('sample.xls') or die "cannot write sample.xls";
my $rates = $book->add_worksheet('Rates');
my $date = $book->add_format(num_format => 'dd/mm/yyyy');
my $stamp = $book->add_format(num_format => 'dd/mm/yyyy hh:mm');
$rates->write_string(0, 0, 'Kind');
$rates->write_string(0, 1, 'Name');
$rates->write_string(0, 2, 'When');
$rates->write_string(0, 4, 'Mixed');
$rates->write_string(1, 0, 'F');
$rates->write_string(1, 1, 'gold');
$rates->write_date_time(1, 2, '2008-12-05T', $date);
$rates->write_number(1, 3, 1.5);
$rates->write_number(1, 4, 10);
# row 2 stays empty
$rates->write_string(3, 0, 'O');
$rates->write_string(3, 1, 'silver');
$rates->write_date_time(3, 2, '2009-01-05T10:30', $stamp);
$rates->write_number(3, 3, 2);
$rates->write_string(3, 4, 'abc');
my $other = $book->add_worksheet('Other');
$other->write_string(0, 0, 'A');
$other->write_number(1, 0, 1);
$book->close();

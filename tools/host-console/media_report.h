// The host console's --media-report (media_report.cpp).
#pragma once

// Prints every media session's raw fields and how long each step took, on standard
// output; 0 once the sessions were listed, 1 where media sessions can't be had.
int PrintMediaReport();

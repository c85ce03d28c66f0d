// The one text of each kind of number, in every table, export and chart people read.
#pragma once

#include <initializer_list>
#include <string>

namespace suite {

// `value` with `decimals` digits after the point.
std::string fixed(double value, int decimals);

std::string measureText(double value);        // a time in ms or a memory in MiB: "96.5"
std::string ratioText(double ratio);          // "1.06"
std::string percentText(double share);        // 0.017 as "1.7%"; "inf" for an infinite share
std::string signedPercentText(double share);  // "+1.7%", "-20.5%"
std::string pValueText(double p);             // "0.031", "<0.001"
// A share that is judged against `marks` (a noise threshold, ±2 %) as a signed percent, with more
// decimals where one would make it look level with a mark or on its other side: +2.037 % against 2 %
// reads "+2.04%", not "+2.0%".
std::string signedPercentBeside(double share, std::initializer_list<double> marks);
// A p-value judged against `significance`, likewise: 0.0498 against 0.05 reads "0.0498".
std::string pValueBeside(double p, double significance);
std::string confidenceText(double confidence);  // 0.95 as "95%"
// "[1.02, 1.09]", each bound in `format`.
std::string intervalText(double low, double high, std::string (*format)(double));

// The shortest text that reads back as `value`: "0.1", "86400", "1e-05".
std::string shortNumber(double value);

}  // namespace suite

/*
 * Turns a bench result into CSV text: a fixed header, then one line per run in the order the runs
 * are stored. Each line is first gathered as a list of fields and joined with commas at the end.
 * Header and fields match by position only, so a column added to one must be added at the same
 * place in the other: 7 that name the run, 9 figures, then 3 and 3 instruction counts make 22.
 */
#include "suite/export/bench_csv.h"

#include "suite/analysis/instructions.h"
#include "suite/util/number_text.h"

namespace suite {

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    return text;
  }
  std::string out = "\"";
  for (const char c : text) {
    out += c;
    // The quote itself is already copied, so this adds its double: say "hi" comes out as "say
    // ""hi""".
    if (c == '"') {
      out += '"';
    }
  }
  return out + "\"";
}

std::string benchCsv(const BenchResult& result) {
  std::string out =
      "edition,family,design,run,warmup,ok,error,total_ms,construction_ms,destruction_ms,find_ms,wall_ms,"
      "cpu_ms,peak_rss_kib,user_ms,system_ms,exit_code,start_s,allocator,construction_instructions,find_"
      "instructions,destruction_instructions\n";
  for (const auto& run : result.runs) {
    const auto& row = result.settings.rows[run.row];
    // The label and the error are free text, so they go through csvField. The round counts from 0
    // and is written from 1.
    std::vector<std::string> fields{csvField(result.settings.label(run.row)),
                                    row.edition.family,
                                    row.edition.design,
                                    std::to_string(run.round + 1),
                                    run.warmup ? "true" : "false",
                                    run.ok() ? "true" : "false",
                                    csvField(run.error.value_or(""))};
    if (run.ok()) {
      fields.insert(fields.end(), {std::to_string(run.phases.total), std::to_string(run.phases.construction),
                                   std::to_string(run.phases.destruction), std::to_string(run.phases.find),
                                   fixed(run.wallSeconds * 1000, 3), fixed(run.cpuSeconds * 1000, 3),
                                   std::to_string(run.peakResidentKiB), fixed(run.userSeconds * 1000, 3),
                                   fixed(run.systemSeconds * 1000, 3)});
    } else {
      // A failed run leaves its nine figures empty: 7 fields grow to 16, as for a successful run,
      // which keeps the columns after them in place. This 9 must follow the number of figures
      // inserted above.
      fields.resize(fields.size() + 9);
    }
    fields.push_back(run.exitCode ? std::to_string(*run.exitCode) : std::string());
    fields.push_back(fixed(run.startSeconds, 3));
    fields.push_back(std::string(allocatorInfo(row.allocator).name));
    // Find comes before destruction here, unlike in the times above, because the header lists the
    // instruction columns in that order.
    for (const auto phase :
         {InstructionPhase::Construction, InstructionPhase::Find, InstructionPhase::Destruction}) {
      fields.push_back(run.instructions ? std::to_string(instructions(*run.instructions, phase))
                                        : std::string());
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) {
        out += ',';
      }
      out += fields[i];
    }
    out += '\n';
  }
  return out;
}

}  // namespace suite

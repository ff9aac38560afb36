// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// `ex-sony export`: one scripted export of a timeline document through the module.
#include "cli/export_command.h"

#include "cli/exit_status.h"
#include "cli/export_preparation.h"
#include "cli/export_report.h"
#include "cli/export_run.h"
#include "document/loader.h"
#include "import/import_error.h"
#include "import/printable_text.h"

namespace cli {

// Runs an export in three steps: the options are prepared, the prepared export runs through the
// module, and the result is reported, which also decides the exit status. A usage, document or
// import error thrown in any step ends the run with the usage status; other exceptions pass on to
// the caller.
int RunExport(const ExportOptions& options, const ModuleEntry& module, std::ostream& out,
              std::ostream& err) {
    try {
        const PreparedExport prepared = PrepareExport(options, err);
        const ExportRun run = RunPreparedExport(prepared, module);
        return ReportExport(prepared, run, out, err);
    } catch (const UsageError& error) {
        // This text is already a whole message, prefix included.
        err << error.what() << "\n";
        return kExitUsage;
    } catch (const host::DocumentError& error) {
        err << PrintableText(std::string("ex-sony: ") + error.what()) << "\n";
        return kExitUsage;
    } catch (const ImportError& error) {
        err << PrintableText(std::string("ex-sony: ") + error.what()) << "\n";
        return kExitUsage;
    }
}

}  // namespace cli

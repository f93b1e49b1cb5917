#include "app/program.hpp"

#include "app/error_report.hpp"
#include "app/exit.hpp"
#include "app/start_program.hpp"
#include "ltsb/ltsb.hpp"
#include "mixer/mixer.hpp"

#include <csignal>

namespace lirato {
namespace {

// The load order of the program's layers. Speech recognition, images, the model client and
// text-to-speech have nothing to bring up at load (each opens what it needs when first used);
// the speech console module loads the host library; the mixer must be running before anything
// is spoken, so a mixer that cannot start ends the program in silence.
void load() {
    ltsb::module();
    mixer::init();
}

} // namespace

int run_lirato(std::ostream& err, bool err_on_terminal) noexcept {
    try {
        std::signal(SIGXFSZ, SIG_IGN); // past a file-size limit a write fails, never the program
        ltsb::interrupt::install();
        load();
        start_program();
        return 0;
    } catch (const ExitRequest&) {
        return 0;
    } catch (const ltsb::KeyboardInterrupt&) {
        report_interrupt(err, err_on_terminal);
    } catch (const std::exception& error) {
        report_error(err, error);
    } catch (...) {
        report_unknown(err);
    }
    return 1;
}

} // namespace lirato

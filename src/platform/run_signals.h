// The signals of a native run, headless and in the window alike. The first SIGINT is the
// PC's Ctrl-Break; a second one, SIGTERM, SIGHUP and SIGQUIT end the run at once on the
// same path, so that every output is completed; asked again a second or more later, the
// end comes at once, by the signal's default. Any of them that the program was started
// with ignored stays ignored. SIGPIPE and SIGXFSZ are ignored: a closed standard output
// and a file-size limit are write errors. (A page gets no signals; its keys and buttons do
// the same.)
#pragma once

namespace pc {
class Machine;
}

namespace platform {

// First thing in main.
void IgnoreWriteSignals();
// Before the outputs are made: from then on until the run starts the signals wait, so
// that none ends the program while its outputs are being made.
void HoldRunSignals();
// The run starts on machine: the signals held meanwhile are acted on now.
void StartRunSignals(pc::Machine& machine);
// The machine is going; later signals change nothing.
void StopRunSignals();

// A signal asked for the immediate end.
bool RunEndRequested();

}  // namespace platform

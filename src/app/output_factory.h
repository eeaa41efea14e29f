// The output factory: the files a run writes besides what it shows, the recordings chosen
// on the command line, made as the observers that write them, and put in place together
// once the run's end is known.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/intro_machine.h"
#include "app/options.h"
#include "files/output_file.h"
#include "files/run_outputs.h"
#include "machine/machine.h"
#include "recording/vgm_writer.h"

namespace app {

// The files no output may take the place of: the data files the run reads, the program
// itself and its modules.
std::vector<files::KeptFile> KeptFiles(const std::vector<std::filesystem::path>& dataFiles);

// Why the outputs asked for cannot be written; empty when they can. Touches nothing.
std::string CheckOutputs(const Options& options, const std::vector<files::KeptFile>& kept);

// The tag of the intro's VGM file: the music, the group that made it and its year, and the
// program that wrote the file.
recording::VgmTag IntroVgmTag();

// The observers that write the recordings asked for; empty error on success. Every target
// is checked first, none may be one of kept, and a refusal leaves nothing on disk. With
// run, the files complete are put in place by PutOutputsInPlace; without, each as it
// completes.
std::vector<std::unique_ptr<pc::MachineObserver>> CreateOutputs(
    const Options& options, const std::vector<files::KeptFile>& kept, std::string& error,
    files::RunOutputs* run = nullptr);

// The run's outputs put in place as its end allows, what became of them said on standard
// error: over their targets where the run came to its own end or to one the user gave
// (Ctrl-Break, a signal, the window closed), else only where no file was. The exit code:
// end's, or kExitCannotRecord where an output could not be put in place.
int PutOutputsInPlace(files::RunOutputs& run, const RunEnd& end);

}  // namespace app

# The core's test cases that the node runs of the browser build leave out, by test program: each
# needs an operating-system feature that a browser's C library only pretends to have, and each
# runs in the desktop stages. Everything else of the program runs, so a difference of the C
# library (formatting, maths, sorting, file reading) fails a test. (web/node_process.cpp gives
# the programs the umask a shell gives: emscripten's own 0777 makes files no one may open.)

set(QUENOR_WEB_SKIPPED_notify
    # two threads at once (a web module without workers has none)
    ThreadSink.ReportsGoToTheThreadsOwnSinkAndStateAndComeBackAfter)
set(QUENOR_WEB_SKIPPED_engine)
set(QUENOR_WEB_SKIPPED_output
    # a file-size limit (setrlimit, SIGXFSZ) makes a write fail
    SaveOutput.FailedWriteLeavesTheExistingFileIntact)
set(QUENOR_WEB_SKIPPED_patch
    # a file-size limit stands for a full disk
    PresetBadInput.FullDiskKeepsThePreviousPreset
    # a preset read from a FIFO (mkfifo)
    DocumentTest.APipeIsReadOnceAndNotSavedToWithoutAsking)
set(QUENOR_WEB_SKIPPED_soundfiles
    # a file-size limit stands for a full disk
    SoundFileBadInput.FullDiskKeepsThePreviousOscillatorFile
    # FIFOs and character devices (mkfifo, /dev/null's device numbers)
    FileIoTest.FifoReceivesTheBytesAndStaysAFifo
    FileIoTest.FifoWithoutAReaderIsRefusedAtOnce
    FileIoTest.CharacterDevicesAreWrittenInPlace
    WaveSamples.RefusalsNameTheirReason
    # a child process killed by a signal (fork, kill)
    FileIoTest.KilledWhileWritingLeavesNoTemporaryFile
    # system calls traced by strace in a child program
    FileIoTest.WritesReachTheDiskBeforeTheRename
    WaveSamples.AReadErrorGivesTheSystemsReason
    # a sparse file of 4 GiB
    WaveSamples.ASourcePastTheLimitIsRefusedBeforeAnythingIsRead
    # a target path near PATH_MAX written through its folder: emscripten's *at calls join the
    # folder descriptor's path and the name into one path, which passes PATH_MAX (ENAMETOOLONG)
    FileIoTest.TheLongestPathsTheSystemAcceptsAreWritten)

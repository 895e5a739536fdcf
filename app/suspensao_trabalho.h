#pragma once

#include <sys/types.h>

namespace ombrexa {

// A terminal's stop of a job (Ctrl+Z) stops the whole job: every process that descends from it, each copy in a
// session of its own among them, and the job itself. A stopped copy holds the embedded database, and every later
// start-up waits on it without a word, so the copies must never stay stopped once the job is gone: a job can die while
// stopped without running a line of its own (a kill -9, the out-of-memory killer). The copies are therefore stopped by
// a guard, a process of the job's in a session of its own (out of reach of the terminal's stops and of a kill of the
// job's process group), which continues every process it stopped as soon as the job continues or dies, whichever
// comes first; a second guard does the same, and each also once the other ends, so that no single kill leaves them
// stopped.
class TSuspensaoTrabalho {
public:
    // Stops every process that descends from this one and answers once none of them can start another. When no guard
    // can be started nothing is stopped: the job then stops alone and its copies go on.
    TSuspensaoTrabalho();
    // The job continued: the guards continue what they stopped and end. Where the first was killed meanwhile, the job
    // continues its processes itself.
    ~TSuspensaoTrabalho();

    TSuspensaoTrabalho(const TSuspensaoTrabalho &) = delete;
    TSuspensaoTrabalho &operator=(const TSuspensaoTrabalho &) = delete;

private:
    // Ends the suspension: the guards are waited for, and what a guard killed before its time may have left stopped is
    // continued.
    void Libera();

    pid_t m_guarda = -1;
    int m_vida = -1; // the write end of the pipe the guard reads: its end is the job's continuation or death
};

} // namespace ombrexa

#pragma once

#include <QString>

namespace ombrexa {

// Keeps the memory the program frees within the process instead of handing it back to the system at every free.
// A document read and let go every few milliseconds otherwise grows and shrinks the heap each time (and its larger
// buffers get pages of their own), and on a virtual machine every page handed back and taken again costs more than
// reading the document. What is kept is bounded: at most a few tens of megabytes stay unused between documents.
// Called once, first thing in main, before any thread starts.
void AjustaHeapDoProcesso();

} // namespace ombrexa

namespace ombrexa {

// No core dump of this process, whatever the system's settings: its memory holds the user's password (a dump would
// copy it to disk for anyone who reads dumps). Called once, first thing in main.
void ProibeDespejoDeMemoria();

// Takes a variable out of the environment for good: its value, and the variable removed both from the environment
// list and from the block the process started with, which /proc/<pid>/environ and a dump show whatever the list
// says. An empty text when it was not set. Like unsetenv, not while another thread reads the environment.
QString RetiraDoAmbiente(const char *nome);

} // namespace ombrexa

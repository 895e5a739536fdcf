#pragma once

namespace ombrexa {

// Keeps the memory the program frees within the process instead of handing it back to the system at every free.
// A document read and let go every few milliseconds otherwise grows and shrinks the heap each time (and its larger
// buffers get pages of their own), and on a virtual machine every page handed back and taken again costs more than
// reading the document. What is kept is bounded: at most a few tens of megabytes stay unused between documents.
// Called once, first thing in main, before any thread starts.
void AjustaHeapDoProcesso();

} // namespace ombrexa

#pragma once

#include <QString>

namespace ombrexa {

// Password transform of the closed utilities library: authenticated encryption (AES-256-GCM, random nonce),
// so the same text gives a different stored form on every call. The 32-byte key is read from a key file of
// 64 hexadecimal characters: the file named by DefineArquivoChave, or else by the environment variable
// OMBREXA_CHAVE. A missing or malformed key file raises EInOutError; a stored form that was altered or made
// with another key raises Exception. The empty text maps to itself both ways.

void DefineArquivoChave(const QString &caminho);
// The key file in use (the one set, else OMBREXA_CHAVE); empty when neither names one.
QString ArquivoChave();
// Writes a new random key to a file readable by its owner only; an existing file is never overwritten.
void CriaArquivoChave(const QString &caminho);

QString DLL_Cript(const QString &texto);
QString DLL_DeCript(const QString &cifrado);

} // namespace ombrexa

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ombrexa {

// The single-byte code page of the system's text files (Windows-1252). Qt carries no converter for it, and
// Latin-1 differs in 0x80..0x9F (euro sign, typographic quotes, dashes).
QString DecodificaCp1252(const QByteArray &bytes);
// UTF-8 as far as it is valid: each complete sequence in its shortest form that names no surrogate and nothing past
// U+10FFFF is its character (a byte-order mark at the start too, which Qt's decoders drop); every other byte is
// handed to "invalido", which appends what stands for it.
QString DecodificaUtf8(const QByteArray &bytes, void (*invalido)(QString &texto, unsigned char byte));
// UTF-8 with every byte that is no part of a valid sequence read as the code page: text a program wrote in Windows-1252
// under a UTF-8 label, or with some such bytes among UTF-8, reads as it was meant, never as replacement characters.
QString DecodificaUtf8OuCp1252(const QByteArray &bytes);
// Characters without a place in the code page become "?".
QByteArray CodificaCp1252(const QString &texto);

// Lines of a text file in the code page, split at CR LF and at a bare LF; a last line without a line end
// counts, an empty file has no lines. Raises EInOutError when the file cannot be opened or read.
QStringList LeLinhasArquivoTexto(const QString &caminho);
// The first line, or an empty text for an empty file (EInOutError as above).
QString LePrimeiraLinhaArquivoTexto(const QString &caminho);
// Writes the lines, each ended by CR LF, replacing the file. Raises EInOutError on failure.
void GravaLinhasArquivoTexto(const QString &caminho, const QStringList &linhas);

} // namespace ombrexa

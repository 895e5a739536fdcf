#pragma once

#include <QtGlobal>

class QIODevice;

namespace ombrexa {

// Picture types of RedimensionaImagem; tpDetecta finds the type from the leading bytes.
enum TTipoImagem { tpDetecta = 0, tpBMP = 1, tpGIF = 2, tpJPEG = 3, tpPNG = 4 };

// Writes the picture of entrada as a JPEG (quality 80) of exactly largura x altura onto a background of corFundo
// (a platform colour: blue in the high byte; system colours become their usual RGB). A picture larger than the
// target in either direction is resampled (Lanczos) over the whole target, proportions not kept; a smaller one
// is drawn unscaled and centred. GIF is not decoded and gives the background alone. False, with nothing written,
// when the type is not recognised; a damaged picture raises Exception. Reading type 0 restores entrada's position.
bool RedimensionaImagem(QIODevice &entrada, QIODevice &saida, int largura, int altura, quint32 corFundo, int tipo);

} // namespace ombrexa

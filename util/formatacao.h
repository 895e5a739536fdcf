#pragma once

#include <QChar>
#include <QString>

namespace ombrexa {

// Fixed-width column: alignment ">", "R" or "D" (either case) cuts the text to tamanho, trims it and puts before
// it as many blanks as tamanho exceeds the untrimmed text's length; any other alignment cuts or fills with blanks
// on the right to exactly tamanho characters.
QString FormataColuna(const QString &texto, int tamanho, QChar alinhamento);
// Mask with "#": the value fills the "#" positions from the left (left-over ones become blanks). Else with "9":
// every "9" becomes a blank and the value fills the blanks from the right. Else with "0": the value fills the "0"
// positions from the right (left-over ones stay "0"), a negative whole number writing "-" over the first
// character. Characters of the value beyond the positions are dropped. Any other mask comes back unchanged.
QString AplicaMascara(const QString &valor, const QString &mascara);
// Removes ".", "/", "\", "-", "," and ":" (CNPJ, CEP, telephone numbers).
QString RetiraFormatacao(const QString &texto);
QString RetiraEspacosDuplos(const QString &texto, bool apara);
QString LimpaVirgulas(const QString &texto);
void SubstituiTexto(const QString &velho, const QString &novo, QString &texto);
// The n-th piece (from 1) of the text split at the separator, untrimmed; empty when there are fewer pieces.
QString ExtraiCampoWide(const QString &texto, int n, QChar separador);
// RetiraCaracteresEspeciais with no extra allowed characters and "&" written as "e".
QString RetiraEspeciais(const QString &texto);
// Codes 97 to 122 and 224 to 252 become the character 32 codes lower.
QString ConverteMaiusculas(const QString &texto);

bool TemCaracterEspecial(const QString &texto);
bool TemNumero(const QString &texto);
bool TemMaiuscula(const QString &texto);
bool TemMinuscula(const QString &texto);
// 2 strong, 1 medium, 0 weak.
int ClassificaSenha(const QString &senha);

bool EhMarcaLeap(const QString &marca, bool incluiFiat);
// Whether the value, in single quotes (inner quotes doubled), occurs in a list text such as " '01','55' ": a
// value matches only when it equals one entry exactly.
bool NaListaAspas(const QString &valor, const QString &lista);
// Check digits of a CNPJ given as digits only (zeros put before up to 14); formatted text is invalid.
bool ValidaCNPJ(const QString &cnpj);

} // namespace ombrexa

#pragma once

#include <QString>

namespace ombrexa {

// Masked forms of personal data (LGPD) by the rules of the dealership's brand (Aplicacao()'s Marca and TipoMarca).

enum TTipoCampoAnonimizacao { tcaEndereco, tcaNomes, tcaCPF, tcaFoneCelular, tcaPlacaVeiculo, tcaChassi };

QString RetornaAnonimizado(const QString &sPbInformacao, TTipoCampoAnonimizacao iPbTipo);
QString AjustaNomeClienteLGPD(const QString &pNome, const QString &sLcMarca);
// Every character but the last four becomes "*".
QString AjustaPlacaLGPD(const QString &Placa);

} // namespace ombrexa

/*
 * Fills the connector table with the platform connector's functions and keeps one process-wide
 * table, which the service objects call through.
 */
#include "docservices/connector/conector_nfe.h"

#include "platform/closed/vorndmsnfecon.h"

namespace ombrexa {

TConectorNfe ConectorNfePadrao()
{
    TConectorNfe c;
    c.ConsultaNfe = &ombrexa::ConsultaNfe;
    c.ConsultaStatus = &ombrexa::ConsultaStatus;
    c.EventoNfe = &ombrexa::EventoNfe;
    c.InutilizaNfe = &ombrexa::InutilizaNfe;
    c.DistribuicaoNFe = &ombrexa::DistribuicaoNFe;
    c.DistribuicaoCTe = &ombrexa::DistribuicaoCTe;
    c.DistribuicaoDome = &ombrexa::DistribuicaoDome;
    c.IniciaVendaTolvSat = &ombrexa::IniciaVendaTolvSat;
    c.ConciliarCFeMFE = &ombrexa::ConciliarCFeMFE;
    c.AcessoInternet = &ombrexa::AcessoInternet;
    return c;
}

TConectorNfe &ConectorNfe()
{
    // Built from the default table on the first call; every later call returns the same object, so
    // a replaced entry stays until it is put back.
    static TConectorNfe tabela = ConectorNfePadrao();
    return tabela;
}

} // namespace ombrexa

// The data-lake senders of the business modules: the document is built on the calling thread and posted on a thread
// of its own; vehicle and labour records go through the data-lake library.

#include "app/aplicacao.h"
#include "app/dm_conexao.h"
#include "data/dm_funcoes_gerais.h"
#include "data/dm_funcoes_gerais_server.h"
#include "integrations/data_lake.h"
#include "platform/closed/vorndmsdlknfepdt.h"

#include <QDateTime>

namespace ombrexa {

namespace {

// dmConexao is a global module. When it exists, its SQLConnection is used instead of this
// instance's own connection, both for the posts and for the library senders.
TSQLConnection *ConexaoCompartilhada(TSQLConnection *daInstancia)
{
    return dmConexao ? dmConexao->SQLConnection : daInstancia;
}

// Everything the post reads is copied here, on the calling thread, so that a settings load for another branch
// cannot change the running post.
void Dispara(TdmFuncoesGeraisServer &dm, const TAplicacao &apl, TSQLConnection *conexao, const QString &operacao,
             const QString &documento, TDateTime dataReferencia, const QString &vendas = QString())
{
    // The marks are taken and the shared list emptied before the empty check. So an empty document
    // also leaves no marks behind to mix into the next build.
    const QList<TdmFuncoesGeraisServer::TMarcaDataLake> marcas = dm.MarcasDataLake;
    dm.MarcasDataLake.clear();
    if (documento.isEmpty())
        return;
    // Each field is copied from the settings members of dm and from the application.
    // DisparaEnvioDataLake then gets this copy, the marks and the chosen connection.
    TEnvioDataLake envio;
    envio.Operacao = operacao;
    envio.Empresa = dm.FFantasiaDataLake;
    envio.CNPJ = dm.FCNPJDataLake;
    envio.Ambiente = dm.FAmbienteDataLake;
    envio.CodigoMunicipio = dm.FCodigoMunicipio;
    envio.RazaoSocial = apl.RazaoSocial();
    envio.Login = apl.LoginUsuario();
    envio.DataReferencia = dataReferencia;
    envio.Vendas = vendas;
    envio.Documento = documento;
    DisparaEnvioDataLake(envio, marcas, ConexaoCompartilhada(conexao));
}

// Current local time converted to TDateTime. It is the reference date of every post here except
// product inventories.
TDateTime Agora()
{
    return ToDateTime(QDateTime::currentDateTime());
}

// Passed as the technology name to both library senders, EnviaDLVeiculo and EnviaDLMaoDeObra.
const QString kTecnologia = QStringLiteral("CLIENTSERVER");

} // namespace

void TdmFuncoesGeraisServer::EnviaSoldItemsDataLake(int pEmpresa, int pRevenda, int pNumeroNota,
                                                    const QString &pSerieNota, const QString &pTipoTransacao,
                                                    int pContato, int pContador)
{
    // Starts empty so the builder fills in the sales detail. That detail goes into the post
    // alongside the document.
    QString vendas;
    const QString documento = MontaSoldItemsDataLake(pEmpresa, pRevenda, pNumeroNota, pSerieNota, pTipoTransacao,
                                                     pContato, pContador, vendas);
    Dispara(*this, *m_apl, m_conexao, QStringLiteral("sold-items"), documento, Agora(), vendas);
}

void TdmFuncoesGeraisServer::EnviaSoldItemsFullDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio,
                                                        TDateTime pDtaFim)
{
    // The full build fills no sales detail, so Dispara's vendas keeps its empty default.
    Dispara(*this, *m_apl, m_conexao, QStringLiteral("sold-items"),
            MontaSoldItemsFullDataLake(pEmpresa, pRevenda, pDtaInicio, pDtaFim), Agora());
}

void TdmFuncoesGeraisServer::EnviaStoresDataLake(int pEmpresa, int pRevenda)
{
    Dispara(*this, *m_apl, m_conexao, QStringLiteral("stores"), MontaStoresDataLake(pEmpresa, pRevenda), Agora());
}

void TdmFuncoesGeraisServer::EnviaCustomersDataLake(int pEmpresa, int pRevenda, int pCliente)
{
    Dispara(*this, *m_apl, m_conexao, QStringLiteral("customers"),
            MontaCustomersDataLake(pEmpresa, pRevenda, pCliente), Agora());
}

void TdmFuncoesGeraisServer::EnviaItemEstoqueDataLake(int pEmpresa, int pRevenda, int pItemEstoque)
{
    Dispara(*this, *m_apl, m_conexao, QStringLiteral("products"),
            MontaProductsDataLake(pEmpresa, pRevenda, pItemEstoque), Agora());
}

void TdmFuncoesGeraisServer::EnviaProductInventoriesDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio,
                                                             TDateTime pDtaFim)
{
    // The reference date is the period end rather than the current time, the same value the
    // inventory rows are stamped with.
    Dispara(*this, *m_apl, m_conexao, QStringLiteral("product-inventories"),
            MontaProductInventoriesDataLake(pEmpresa, pRevenda, pDtaInicio, pDtaFim), pDtaFim);
}

void TdmFuncoesGeraisServer::EnviaVeiculoDataLake(int pEmpresa, int pRevenda, const QString &pVeiculo)
{
    // Vehicles and labour bypass the document builders and Dispara. The library gets the
    // connection, the technology name and the keys.
    EnviaDLVeiculo(ConexaoCompartilhada(m_conexao), kTecnologia, pEmpresa, pRevenda, pVeiculo);
}

void TdmFuncoesGeraisServer::EnviaMaoDeObraDataLake(int pEmpresa, int pRevenda, int pServico)
{
    EnviaDLMaoDeObra(ConexaoCompartilhada(m_conexao), kTecnologia, pEmpresa, pRevenda, pServico);
}

// ---- Client forwarders ----

void TdmFuncoesGerais::EnviaSoldItemsDataLake(int pEmpresa, int pRevenda, int pNumeroNota, const QString &pSerieNota,
                                              const QString &pTipoTransacao, int pContato, int pContador)
{
    // Each client method below passes its arguments unchanged to the server module that Servidor()
    // returns, and gives back that module's result where there is one.
    Servidor()->EnviaSoldItemsDataLake(pEmpresa, pRevenda, pNumeroNota, pSerieNota, pTipoTransacao, pContato,
                                       pContador);
}

void TdmFuncoesGerais::EnviaSoldItemsFullDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio,
                                                  TDateTime pDtaFim)
{
    Servidor()->EnviaSoldItemsFullDataLake(pEmpresa, pRevenda, pDtaInicio, pDtaFim);
}

void TdmFuncoesGerais::EnviaStoresDataLake(int pEmpresa, int pRevenda)
{
    Servidor()->EnviaStoresDataLake(pEmpresa, pRevenda);
}

void TdmFuncoesGerais::EnviaCustomersDataLake(int pEmpresa, int pRevenda, int pCliente)
{
    Servidor()->EnviaCustomersDataLake(pEmpresa, pRevenda, pCliente);
}

void TdmFuncoesGerais::EnviaItemEstoqueDataLake(int pEmpresa, int pRevenda, int pItemEstoque)
{
    Servidor()->EnviaItemEstoqueDataLake(pEmpresa, pRevenda, pItemEstoque);
}

void TdmFuncoesGerais::EnviaProductInventoriesDataLake(int pEmpresa, int pRevenda, TDateTime pDtaInicio,
                                                       TDateTime pDtaFim)
{
    Servidor()->EnviaProductInventoriesDataLake(pEmpresa, pRevenda, pDtaInicio, pDtaFim);
}

void TdmFuncoesGerais::EnviaVeiculoDataLake(int pEmpresa, int pRevenda, const QString &pVeiculo)
{
    Servidor()->EnviaVeiculoDataLake(pEmpresa, pRevenda, pVeiculo);
}

void TdmFuncoesGerais::EnviaMaoDeObraDataLake(int pEmpresa, int pRevenda, int pServico)
{
    Servidor()->EnviaMaoDeObraDataLake(pEmpresa, pRevenda, pServico);
}

QString TdmFuncoesGerais::BuscaClienteDataLake(const QString &pCpf, const QString &pUsuario,
                                               const QString &pCgcEmpresa, const QString &pEnderecoWeb)
{
    return Servidor()->BuscaClienteDataLake(pCpf, pUsuario, pCgcEmpresa, pEnderecoWeb);
}

} // namespace ombrexa

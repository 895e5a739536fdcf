// The floor of the update task: the same work written directly on Firebird's client API and pugixml, with the
// statements prepared once and every value passed as text (the engine converts), as a careful script would.
#include "bench/piso_cliente_firebird.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <firebird/Interface.h>
#include <ibase.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ombrexa {

using namespace Firebird;

namespace {

constexpr unsigned kTexto = 480; // room of every value, in bytes

// Every column or parameter as UTF-8 text of up to kTexto bytes.
IMessageMetadata *ComoTexto(ThrowStatusWrapper *st, IMessageMetadata *meta)
{
    IMetadataBuilder *b = meta->getBuilder(st);
    for (unsigned i = 0; i < meta->getCount(st); ++i) {
        b->setType(st, i, SQL_VARYING);
        b->setCharSet(st, i, 4);
        b->setLength(st, i, kTexto);
        b->setScale(st, i, 0);
    }
    IMessageMetadata *r = b->getMetadata(st);
    b->release();
    return r;
}

struct Mensagem {
    IMessageMetadata *meta = nullptr;
    std::vector<unsigned char> buffer;
    std::vector<unsigned> deslocamento, nulo;

    void Monta(ThrowStatusWrapper *st, IMessageMetadata *original)
    {
        meta = ComoTexto(st, original);
        buffer.assign(meta->getMessageLength(st), 0);
        for (unsigned i = 0; i < meta->getCount(st); ++i) {
            deslocamento.push_back(meta->getOffset(st, i));
            nulo.push_back(meta->getNullOffset(st, i));
        }
    }
    void Grava(unsigned i, const std::string &v)
    {
        const short n = static_cast<short>(std::min<size_t>(v.size(), kTexto));
        std::memcpy(buffer.data() + deslocamento[i], &n, sizeof n);
        std::memcpy(buffer.data() + deslocamento[i] + sizeof n, v.data(), static_cast<size_t>(n));
        const short nn = 0;
        std::memcpy(buffer.data() + nulo[i], &nn, sizeof nn);
    }
    bool Nulo(unsigned i) const
    {
        short n;
        std::memcpy(&n, buffer.data() + nulo[i], sizeof n);
        return n != 0;
    }
    std::string Le(unsigned i) const
    {
        short n;
        std::memcpy(&n, buffer.data() + deslocamento[i], sizeof n);
        return std::string(reinterpret_cast<const char *>(buffer.data() + deslocamento[i] + sizeof n),
                           static_cast<size_t>(n));
    }
};

// The invoice's rows read the cheapest way: the header once, its transaction type by its key, then the parts and
// vehicle rows through their tables' primary keys; an invoice with neither still answers one row. The branch's
// record, which the task joins without reading anything of it, is left out.
constexpr const char *kConsulta =
    "SELECT FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, FMC.TIPO_TRANSACAO, FMC.CONTADOR,"
    "       L.TIPO_NF, L.ORDEM, L.XPROD_XML"
    "  FROM FAT_MOVIMENTO_CAPA FMC"
    "  JOIN FAT_TIPO_TRANSACAO FTT ON FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO AND FTT.TIPO = 'E'"
    "  LEFT JOIN (SELECT 'I' TIPO_NF, EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR,"
    "                    ORDEM, XPROD_XML FROM FAT_MOVIMENTO_ITEM"
    "             UNION ALL"
    "             SELECT 'V', EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR,"
    "                    ORDEM, XPROD_XML FROM FAT_MOVIMENTO_VEICULO) L"
    "    ON L.EMPRESA = FMC.EMPRESA AND L.REVENDA = FMC.REVENDA AND L.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL"
    "   AND L.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL AND L.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO"
    "   AND L.CONTADOR = FMC.CONTADOR";
// With the access key's index the header comes through it alone: company, branch and date are compared as expressions
// no index serves, so that no other index is walked beside the key's. Without it, compared plainly, so that the
// branch's primary key (and an index on the entry date, where there is one) spare reading every invoice.
constexpr const char *kPelaChave = " WHERE FMC.NFE_CHAVE_ACESSO = ? AND FMC.EMPRESA + 0 = ? AND FMC.REVENDA + 0 = ?"
                                   "   AND FMC.DTA_ENTRADA_SAIDA + 0 >= ? AND FMC.DTA_ENTRADA_SAIDA + 0 < ?";
constexpr const char *kPelaRevenda = " WHERE FMC.NFE_CHAVE_ACESSO = ? AND FMC.EMPRESA = ? AND FMC.REVENDA = ?"
                                     "   AND FMC.DTA_ENTRADA_SAIDA >= ? AND FMC.DTA_ENTRADA_SAIDA < ?";

struct Documento {
    std::string chave;
    std::vector<std::string> xprod;
};

bool LeDocumento(const QByteArray &bytes, Documento &d)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())))
        return false;
    pugi::xml_node raiz = doc.document_element();
    pugi::xml_node nfe = std::strcmp(raiz.name(), "nfeProc") == 0 ? raiz.child("NFe") : raiz;
    pugi::xml_node inf = nfe.child("infNFe");
    const char *id = inf.attribute("Id").value();
    if (std::strncmp(id, "NFe", 3) != 0)
        return false;
    d.chave = id + 3;
    for (pugi::xml_node det = inf.child("det"); det; det = det.next_sibling("det"))
        d.xprod.emplace_back(det.child("prod").child_value("xProd"));
    return true;
}

} // namespace

double PisoClienteFirebird(const QString &banco, const QString &pastaXml, bool indiceDaChave, double *paginas)
{
    IMaster *mestre = fb_get_master_interface();
    ThrowStatusWrapper st(mestre->getStatus());
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_wait};
    double ms = -1;
    try {
        IXpbBuilder *dpb = mestre->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        const QByteArray caminho = banco.toUtf8();
        IAttachment *anexo = mestre->getDispatcher()->attachDatabase(&st, caminho.constData(),
                                                                      dpb->getBufferLength(&st), dpb->getBuffer(&st));
        dpb->dispose();
        // Preparing the statements is part of the work: the task prepares each on its first use inside its run.
        QElapsedTimer relogio;
        relogio.start();
        ITransaction *t = anexo->startTransaction(&st, sizeof tpb, tpb);
        const std::string consulta = std::string(kConsulta) + (indiceDaChave ? kPelaChave : kPelaRevenda);
        IStatement *busca = anexo->prepare(&st, t, 0, consulta.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        IStatement *atualiza[2];
        const char *tabelas[2] = {"FAT_MOVIMENTO_ITEM", "FAT_MOVIMENTO_VEICULO"};
        const std::string chaves = " WHERE EMPRESA = ? AND REVENDA = ? AND NUMERO_NOTA_FISCAL = ?"
                                   " AND SERIE_NOTA_FISCAL = ? AND TIPO_TRANSACAO = ? AND CONTADOR = ? AND ORDEM = ?";
        for (int i = 0; i < 2; ++i) {
            const std::string sql = std::string("UPDATE ") + tabelas[i] + " SET XPROD_XML = ?" + chaves;
            atualiza[i] = anexo->prepare(&st, t, 0, sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        }
        // The pages the connection has written so far: the figure per file is the difference over the run.
        IStatement *escritas = anexo->prepare(
            &st, t, 0,
            "select io.MON$PAGE_WRITES from MON$IO_STATS io join MON$ATTACHMENTS a on a.MON$STAT_ID = io.MON$STAT_ID"
            " where a.MON$ATTACHMENT_ID = current_connection",
            3, IStatement::PREPARE_PREFETCH_METADATA);
        t->commit(&st);
        Mensagem entrada, saida, upd[2], paginasEscritas;
        entrada.Monta(&st, busca->getInputMetadata(&st));
        saida.Monta(&st, busca->getOutputMetadata(&st));
        paginasEscritas.Monta(&st, escritas->getOutputMetadata(&st));
        for (int i = 0; i < 2; ++i)
            upd[i].Monta(&st, atualiza[i]->getInputMetadata(&st));
        const auto lePaginas = [&] {
            ITransaction *leitura = anexo->startTransaction(&st, sizeof tpb, tpb);
            escritas->execute(&st, leitura, nullptr, nullptr, paginasEscritas.meta, paginasEscritas.buffer.data());
            leitura->commit(&st);
            return std::stod(paginasEscritas.Le(0));
        };

        const double paginasAntes = lePaginas();
        QDir pasta(pastaXml);
        pasta.mkdir(QStringLiteral("XMLLidos"));
        pasta.mkdir(QStringLiteral("XMLNaoLidos"));
        const QStringList arquivos = pasta.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
        for (const QString &arquivo : arquivos) {
            QFile f(pasta.filePath(arquivo));
            Documento d;
            if (!f.open(QIODevice::ReadOnly) || !LeDocumento(f.readAll(), d)) {
                f.close();
                QFile::rename(pasta.filePath(arquivo), pasta.filePath(QStringLiteral("XMLNaoLidos/") + arquivo));
                continue;
            }
            f.close();
            t = anexo->startTransaction(&st, sizeof tpb, tpb);
            entrada.Grava(0, d.chave);
            entrada.Grava(1, "1");
            entrada.Grava(2, "1");
            entrada.Grava(3, "2026-11-01");
            entrada.Grava(4, "2026-12-01"); // the period ends before this day begins
            IResultSet *rs = busca->openCursor(&st, t, entrada.meta, entrada.buffer.data(), saida.meta, 0);
            struct Linha {
                int tabela;
                std::string chaves[6];
                std::string ordem;
            };
            std::vector<Linha> linhas;
            bool achou = false;
            while (rs->fetchNext(&st, saida.buffer.data()) == IStatus::RESULT_OK) {
                achou = true;
                // 0..5 keys, 6 TIPO_NF, 7 ORDEM, 8 XPROD_XML
                if (saida.Nulo(7) || (!saida.Nulo(8) && !saida.Le(8).empty()))
                    continue;
                Linha l;
                l.tabela = saida.Le(6) == "I" ? 0 : 1;
                for (unsigned k = 0; k < 6; ++k)
                    l.chaves[k] = saida.Le(k);
                l.ordem = saida.Le(7);
                linhas.push_back(std::move(l));
            }
            rs->close(&st);
            for (const Linha &l : linhas) {
                const int ordem = std::stoi(l.ordem);
                if (ordem < 1 || ordem > static_cast<int>(d.xprod.size()))
                    continue;
                Mensagem &u = upd[l.tabela];
                u.Grava(0, d.xprod[static_cast<size_t>(ordem - 1)]);
                for (unsigned k = 0; k < 6; ++k)
                    u.Grava(k + 1, l.chaves[k]);
                u.Grava(7, l.ordem);
                atualiza[l.tabela]->execute(&st, t, u.meta, u.buffer.data(), nullptr, nullptr);
            }
            t->commit(&st);
            QFile::rename(pasta.filePath(arquivo),
                          pasta.filePath((achou ? QStringLiteral("XMLLidos/") : QStringLiteral("XMLNaoLidos/")) +
                                         arquivo));
        }
        ms = arquivos.isEmpty() ? 0 : static_cast<double>(relogio.nsecsElapsed()) / 1e6 / arquivos.size();
        if (paginas)
            *paginas = arquivos.isEmpty() ? 0 : (lePaginas() - paginasAntes) / arquivos.size();
        busca->free(&st);
        escritas->free(&st);
        for (IStatement *a : atualiza)
            a->free(&st);
        anexo->detach(&st);
    } catch (const FbException &e) {
        char texto[1024];
        mestre->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "Piso: %s\n", texto);
    }
    st.dispose();
    return ms;
}

} // namespace ombrexa

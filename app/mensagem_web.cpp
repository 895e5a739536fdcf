/*
 * Serialises web-message objects to compact JSON and polls for the web front end's answer to a
 * question. A question's random id ties it to the confirmation that TAplicacao holds in a shared
 * slot. Resposta reads that slot over and over, sleeping between reads, until the matching id
 * arrives or the deadline passes.
 */
#include "app/mensagem_web.h"

#include "app/aplicacao.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QThread>

namespace ombrexa {

QJsonObject TResultadoSelRegistro::ToJson() const
{
    return QJsonObject{{QStringLiteral("listaSelecionados"), m_listaSelecionados},
                       {QStringLiteral("retorno"), m_retorno},
                       {QStringLiteral("descSelecionados"), m_descSelecionados},
                       {QStringLiteral("selecionados"), m_selecionados}};
}

QString TResultadoSelRegistro::AsString() const
{
    return QString::fromUtf8(QJsonDocument(ToJson()).toJson(QJsonDocument::Compact));
}

QJsonObject TMensagemWebConfirmacao::ToJson() const
{
    return QJsonObject{{QStringLiteral("id"), m_id},
                       {QStringLiteral("Tipo"), m_tipo},
                       {QStringLiteral("Resposta"), m_resposta},
                       {QStringLiteral("Observacao"), m_observacao},
                       {QStringLiteral("ResultadoSelRegistro"), m_resultado.ToJson()}};
}

// bounded(99999) yields 0 to 99998, and two questions may draw the same id.
TMensagemWebPergunta::TMensagemWebPergunta(int pTempoMilissegundo, TTiposMensagemPerguntas ptipo)
    : id(QRandomGenerator::global()->bounded(99999)), tipo(ptipo), m_tempoMilissegundo(pTempoMilissegundo)
{
}

int TMensagemWebPergunta::Resposta(TAplicacao &aplicacao)
{
    // This value is returned only when an earlier call already took the answer, since the loop is
    // then skipped.
    int resposta = 1;
    // A non-positive time waits forever; for example, 5000 gives up five seconds after this line.
    const QDeadlineTimer prazo = m_tempoMilissegundo > 0 ? QDeadlineTimer(m_tempoMilissegundo) : QDeadlineTimer::Forever;
    while (!m_webRespondeu) {
        const std::shared_ptr<TMensagemWebConfirmacao> confirmacao = aplicacao.MensagemWebConfirmacao();
        // A confirmation carrying another id stays in place for the question it belongs to.
        if (confirmacao && confirmacao->id() == id) {
            m_webRespondeu = true;
            resposta = confirmacao->Resposta();
            // A selection's caller still reads the answer's result.
            if (confirmacao->Tipo() != ttSelecionaRegistro)
                aplicacao.SetMensagemWebConfirmacao(nullptr);
        }
        // The thread sleeps even after the answer has arrived, and the interval is read from the
        // application on each pass.
        QThread::msleep(static_cast<unsigned long>(aplicacao.IntervaloEsperaWeb()));
        // The deadline is checked only after a sleep, so the wait can run past it by up to one
        // interval.
        if (!m_webRespondeu && prazo.hasExpired())
            return mrCancel;
    }
    return resposta;
}

QJsonObject TMensagemWebPergunta::ToJson() const
{
    // Timer is never created: written as null, like any absent object.
    return QJsonObject{{QStringLiteral("Timer"), QJsonValue()},
                       {QStringLiteral("WebRespondeu"), m_webRespondeu},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("tipo"), static_cast<int>(tipo)},
                       {QStringLiteral("mensagem"), mensagem},
                       {QStringLiteral("nomeComponente"), nomeComponente},
                       {QStringLiteral("tempoEmSegundo"), tempoEmSegundo},
                       {QStringLiteral("dadosSelRegistro"),
                        dadosSelRegistro.isEmpty() ? QJsonValue() : QJsonValue(dadosSelRegistro)}};
}

QString TMensagemWebPergunta::AsString() const
{
    return QString::fromUtf8(QJsonDocument(ToJson()).toJson(QJsonDocument::Compact));
}

} // namespace ombrexa

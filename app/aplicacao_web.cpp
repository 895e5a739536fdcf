/*
 * Shows the application's messages and asks questions of the web side, handing each question over
 * as a callback text. ExibeFormularioWeb and ExecutaSelRegistro each build a question, publish its
 * text through SetRetornoCallback and block in Resposta. A record selection's answer comes back
 * through the confirmation another caller sets. The callback text and the confirmation are shared
 * under m_mutexWeb. TomaRetornoCallback takes the text and leaves it empty, which is what
 * VerificaCallBack waits for.
 */
#include "app/aplicacao.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

namespace ombrexa {

namespace {

// The platform's choice of the default button of a message dialog.
TMsgDlgBtn BotaoPadrao(TMsgDlgButtons botoes)
{
    // The preferred buttons are tried in this order, so OK wins over Yes when both are set.
    for (const TMsgDlgBtn botao : {mbOK, mbYes, mbRetry})
        if (botoes & botao)
            return botao;
    // Otherwise the lowest set bit up to mbClose is taken; with only bits 4 and 8 set, 4 is
    // chosen.
    for (unsigned bit = 1; bit <= mbClose; bit <<= 1)
        if (botoes & bit)
            return static_cast<TMsgDlgBtn>(bit);
    return mbOK;
}

QString NomeDaClasse(const QObject *objeto)
{
    const QString nome = QString::fromLatin1(objeto->metaObject()->className());
    // Keeps only what follows the last "::", so "a::b::TForm" gives "TForm".
    return nome.mid(nome.lastIndexOf(QLatin1String("::")) + (nome.contains(QLatin1String("::")) ? 2 : 0));
}

} // namespace

int TAplicacao::ExibeMensagem(const QString &mensagem, TMsgDlgType tipo, TMsgDlgButtons botoes, int)
{
    const int resultado = Dialogos().Mensagem(TituloDoTipo(tipo), mensagem, tipo, botoes, BotaoPadrao(botoes));
    // Saved only once the dialog has returned.
    m_MensagemWebService = mensagem;
    return resultado;
}

int TAplicacao::ExibeFormularioWeb(const QObject *moduloDados)
{
    m_MensagemPergunta = std::make_unique<TMensagemWebPergunta>(90000, ttForm);
    m_MensagemPergunta->nomeComponente = moduloDados ? NomeDaClasse(moduloDados) : QString();
    SetRetornoCallback(m_MensagemPergunta->AsString());
    // The nesting count is zeroed while the question waits and restored afterwards; a negative
    // count is restored as 0.
    const int pilha = std::max(m_PilhaCallback, 0);
    m_PilhaCallback = 0;
    const int resposta = m_MensagemPergunta->Resposta(*this);
    m_PilhaCallback = pilha;
    return resposta;
}

QString TAplicacao::ExecutaSelRegistro(const QJsonObject &pParametrosSelRegistro)
{
    m_MensagemPergunta = std::make_unique<TMensagemWebPergunta>(900000, ttSelecionaRegistro);
    m_MensagemPergunta->dadosSelRegistro = pParametrosSelRegistro;
    SetRetornoCallback(m_MensagemPergunta->AsString());
    m_MensagemPergunta->Resposta(*this);
    const std::shared_ptr<TMensagemWebConfirmacao> confirmacao = MensagemWebConfirmacao();
    // Without an answer (the wait ran out) the selection comes back empty and not confirmed.
    const QString resultado = confirmacao && m_MensagemPergunta->WebRespondeu()
        ? confirmacao->ResultadoSelRegistro().AsString()
        : TResultadoSelRegistro().AsString();
    // Cleared so that a later selection never reads this answer.
    SetMensagemWebConfirmacao(nullptr);
    m_MensagemPergunta.reset();
    return resultado;
}

void TAplicacao::VerificaCallBack()
{
    QThread::msleep(static_cast<unsigned long>(m_intervaloEsperaWeb));
    // Sleeps at most 30 intervals in all, stopping early once the callback text has been taken.
    for (int esperas = 1; esperas < 30 && !RetornoCallback().isEmpty(); ++esperas)
        QThread::msleep(static_cast<unsigned long>(m_intervaloEsperaWeb));
}

std::shared_ptr<TMensagemWebConfirmacao> TAplicacao::MensagemWebConfirmacao() const
{
    QMutexLocker trava(&m_mutexWeb);
    return m_MensagemWebConfirmacao;
}

void TAplicacao::SetMensagemWebConfirmacao(std::shared_ptr<TMensagemWebConfirmacao> valor)
{
    QMutexLocker trava(&m_mutexWeb);
    m_MensagemWebConfirmacao = std::move(valor);
}

QString TAplicacao::RetornoCallback() const
{
    QMutexLocker trava(&m_mutexWeb);
    return m_RetornoCallback;
}

void TAplicacao::SetRetornoCallback(const QString &valor)
{
    QMutexLocker trava(&m_mutexWeb);
    m_RetornoCallback = valor;
}

QString TAplicacao::TomaRetornoCallback()
{
    QMutexLocker trava(&m_mutexWeb);
    // The text is read and emptied under one lock, so two takers never both receive it.
    return std::exchange(m_RetornoCallback, QString());
}

} // namespace ombrexa

#pragma once

#include <QJsonObject>
#include <QString>
#include <memory>

namespace ombrexa {

// Kinds of question posted to the web front end (values 0 to 9).
enum TTiposMensagemPerguntas {
    ttPergunta, ttInformacao, ttAlerta, ttErro, ttInputBox, ttSelecionaRegistro, ttPanelForm, ttRelatorio, ttForm,
    ttDocumentoWord,
};

// Result of a record selection made on the web.
class TResultadoSelRegistro {
public:
    QString listaSelecionados() const { return m_listaSelecionados; }
    void SetlistaSelecionados(const QString &v) { m_listaSelecionados = v; }
    bool retorno() const { return m_retorno; }
    void Setretorno(bool v) { m_retorno = v; }
    QString descSelecionados() const { return m_descSelecionados; }
    void SetdescSelecionados(const QString &v) { m_descSelecionados = v; }
    QString selecionados() const { return m_selecionados; }
    void Setselecionados(const QString &v) { m_selecionados = v; }

    QJsonObject ToJson() const;
    QString AsString() const;

private:
    QString m_listaSelecionados;
    bool m_retorno = false;
    QString m_descSelecionados;
    QString m_selecionados;
};

// The answer the delivering side places in TAplicacao::MensagemWebConfirmacao.
class TMensagemWebConfirmacao {
public:
    double id() const { return m_id; }
    void Setid(double v) { m_id = v; }
    int Tipo() const { return m_tipo; }
    void SetTipo(int v) { m_tipo = v; }
    int Resposta() const { return m_resposta; }
    void SetResposta(int v) { m_resposta = v; }
    QString Observacao() const { return m_observacao; }
    void SetObservacao(const QString &v) { m_observacao = v; }
    const TResultadoSelRegistro &ResultadoSelRegistro() const { return m_resultado; }
    void SetResultadoSelRegistro(const TResultadoSelRegistro &v) { m_resultado = v; }

    QJsonObject ToJson() const;

private:
    double m_id = 0;
    int m_tipo = 0;
    int m_resposta = 0;
    QString m_observacao;
    TResultadoSelRegistro m_resultado;
};

class TAplicacao;

// A question for the web front end. Its id is drawn at random below 99999.
class TMensagemWebPergunta {
public:
    // pTempoMilissegundo bounds the wait of Resposta (0: no bound).
    TMensagemWebPergunta(int pTempoMilissegundo, TTiposMensagemPerguntas ptipo);

    double id = 0;
    TTiposMensagemPerguntas tipo = ttPergunta;
    QString mensagem;
    QString nomeComponente;
    int tempoEmSegundo = 0;
    // The record-selection settings, already in their JSON form (ttSelecionaRegistro); empty otherwise.
    QJsonObject dadosSelRegistro;

    // Waits for the answer of the same id in aplicacao.MensagemWebConfirmacao() and returns its Resposta. An answer
    // is dropped from there once taken, except a selection's, whose caller still reads it. When the question's
    // time runs out without an answer, answers mrCancel.
    int Resposta(TAplicacao &aplicacao);
    bool WebRespondeu() const { return m_webRespondeu; }

    QJsonObject ToJson() const;
    QString AsString() const;

private:
    bool m_webRespondeu = false;
    int m_tempoMilissegundo = 0;
};

} // namespace ombrexa

"""The synthesizer's 157 parameters as the preset generator needs them: id, kind, range, default
and, for choices, the labels (so that presets can name a wave or a source instead of an index).
Mirrors processor/ParameterLayout.cpp; tests/presets/FactoryPresetsTest.cpp checks every written
preset against the real layout, so a drift between the two fails the build's tests.
"""

import math

WAVES = ["saw", "square", "pulse", "sinepulse", "halfsine",
         "ressaw", "restriangle", "restrapezoid", "pwm", "respulse"]
OCTAVES = ["-2", "-1", "0", "+1", "+2"]
BAND_MODES = ["follow", "soft", "diode", "fold"]

SOURCES = ["off", "velocity", "key", "mod wheel", "aftertouch", "lfo 1", "dcw env osc 1",
           "dcw env osc 2", "filter env", "amp env", "note random", "smooth random", "beat phase"]

DESTINATIONS = ["off", "cutoff", "drive", "amp", "osc1 dcw", "osc2 dcw", "sub level", "pitch",
                "osc1 level", "osc2 level", "osc2 detune", "osc2 detune hz", "osc2 phase", "sub dcw",
                "resonance", "filter env", "drift", "lfo1 rate", "lfo1 depth", "output", "noise level",
                "osc1 pw", "osc2 pw", "pd morph", "reese beat", "reese spread", "phase mix",
                "phase notch", "feedback", "mbd low", "mbd mid", "mbd high", "modfx rate",
                "modfx depth", "eq notch hz"]


class Param:
    def __init__(self, pid, kind, low, high, default, labels=None, whole=False, centre_skew=False):
        self.id = pid
        self.kind = kind              # "float", "choice" or "switch"
        self.low = low
        self.high = high
        self.default = default
        self.labels = labels
        self.whole = whole            # semitone and fine controls take whole numbers only
        self.centre_skew = centre_skew


def _float(pid, low, high, default, **kw):
    return Param(pid, "float", low, high, default, **kw)


def _choice(pid, labels, default):
    return Param(pid, "choice", 0, len(labels) - 1, default, labels=labels)


def _switch(pid, default):
    return Param(pid, "switch", 0, 1, default)


def _envelope(prefix, attack, decay, sustain, release):
    return [_float(prefix + "Attack", 0.001, 4, attack, centre_skew=True),
            _float(prefix + "Decay", 0.001, 4, decay, centre_skew=True),
            _float(prefix + "Sustain", 0, 1, sustain),
            _float(prefix + "Release", 0.001, 4, release, centre_skew=True)]


def _matrix_slot(n):
    first = n == 1
    return [_choice(f"mod{n}Source", SOURCES, 1 if first else 0),
            _choice(f"mod{n}Dest", DESTINATIONS, 3 if first else 0),
            _float(f"mod{n}Amount", -1, 1, 0.5 if first else 0.0),
            _choice(f"matrix{n}Curve", ["lin", "exp"], 0)]


LAYOUT = (
    [_choice("osc1Wave", WAVES, 0), _float("osc1DcwDepth", 0, 1, 0)]
    + _envelope("osc1Dcw", 0.005, 0.5, 0.8, 0.3)
    + [_float("osc1Level", -60, 6, 0), _float("osc1PulseWidth", 0.05, 0.95, 0.5),
       _float("osc1Semitone", -12, 12, 0, whole=True), _float("osc1Fine", -50, 50, 0, whole=True),
       _switch("syncOsc1", 0),
       _choice("osc2Wave", WAVES, 0), _float("osc2DcwDepth", 0, 1, 0)]
    + _envelope("osc2Dcw", 0.005, 0.5, 0.8, 0.3)
    + [_float("osc2Level", -60, 6, -60), _float("osc2Detune", -100, 100, 0),
       _float("osc2DetuneHz", -20, 20, 0), _choice("detuneMode", ["cents", "hz"], 0),
       _float("osc2PhaseOffset", -180, 180, 0), _float("osc2PulseWidth", 0.05, 0.95, 0.5),
       _float("osc2Semitone", -12, 12, 0, whole=True), _float("osc2Fine", -50, 50, 0, whole=True),
       _switch("syncOsc2", 0), _float("oscDrift", 0, 1, 0),
       _choice("subMode", ["sine", "pd"], 0), _choice("subWave", WAVES, 0),
       _choice("subOctave", OCTAVES, 1), _float("subSemitone", -12, 12, 0, whole=True),
       _float("subFine", -50, 50, 0, whole=True), _float("subDcwDepth", 0, 1, 0),
       _float("subLevel", -120, 0, -90), _float("subDriveSend", 0, 1, 1),
       _choice("subRouting", ["pre drive", "post filter"], 0),
       _float("noiseLevel", -90, 0, -90), _choice("noiseColour", ["white", "pink", "brown"], 0),
       _float("noiseRouting", 0, 1, 0), _choice("mode", ["mix", "ring"], 0),
       _float("driveMix", 0, 1, 1), _float("drive", 0, 24, 0), _float("velToDrive", 0, 1, 0),
       _float("driveGain", -12, 24, 0), _switch("driveAutoMakeup", 0),
       _choice("driveMode", ["soft", "diode", "fold"], 0),
       _choice("drivePosition", ["pre filter", "post filter"], 0),
       _float("feedbackAmount", 0, 1, 0), _float("feedbackTone", 80, 12000, 2500, centre_skew=True),
       _choice("feedbackPosition", ["pre drive", "post filter"], 0),
       _switch("filterEnabled", 1), _float("filterCutoff", 20, 20000, 20000, centre_skew=True),
       _float("filterReso", 0, 1, 0), _float("filterEnvAmount", -48, 48, 0),
       _float("velToFilterEnv", 0, 1, 0),
       _choice("filterModel", ["ladder", "diode", "state", "phase"], 0),
       _float("phaseMix", 0, 1, 0.5), _float("phaseStereo", 0, 1, 0), _float("phaseNotch", 0, 1, 1)]
    + _envelope("filter", 0.005, 0.5, 0.6, 0.3)
    + _envelope("amp", 0.005, 0.1, 1, 0.2)
    + [_float("glideTime", 0, 2, 0), _switch("legato", 0),
       _choice("phaseMode", ["free", "first", "per"], 2),
       _choice("stereoMode", ["wide", "mono"], 1), _float("stereoWidth", 0, 1, 0),
       _choice("octave", OCTAVES, 2),
       _float("reeseBeat", 0, 20, 0), _float("reeseSpread", 0, 1, 0), _switch("reeseLock", 0),
       _float("pdMorphAmount", 0, 1, 0),
       _switch("monoLowEnabled", 1), _float("monoLowFreq", 40, 300, 120, centre_skew=True),
       _float("outputGain", -60, 6, -6),
       _float("lfo1Rate", 0.05, 20, 1, centre_skew=True), _float("lfo1Depth", 0, 1, 0),
       _choice("lfo1Shape", ["sine", "tri", "sqr", "s&h"], 0), _choice("lfo1Sync", ["free", "sync"], 0),
       _float("lfoSyncBpm", 40, 240, 120), _float("lfo1Phase", -180, 180, 0),
       _choice("lfo1Retrig", ["free", "retrig"], 0),
       _switch("mbdEnable", 0), _float("mbdMix", 0, 1, 1),
       _float("mbdLowAmount", 0, 24, 0), _float("mbdMidAmount", 0, 24, 0), _float("mbdHighAmount", 0, 24, 0),
       _float("mbdLowCross", 60, 600, 200, centre_skew=True),
       _float("mbdHighCross", 800, 8000, 2200, centre_skew=True),
       _choice("mbdLowMode", BAND_MODES, 0), _choice("mbdMidMode", BAND_MODES, 0),
       _choice("mbdHighMode", BAND_MODES, 0),
       _switch("modFxEnable", 0), _choice("modFxMode", ["chorus", "flanger", "phaser"], 0),
       _float("modFxRate", 0.05, 8, 0.6, centre_skew=True), _float("modFxDepth", 0, 1, 0.5),
       _float("modFxFeedback", 0, 0.95, 0), _float("modFxMix", 0, 1, 0.5),
       _switch("postEqEnable", 0), _float("postEqTilt", -12, 12, 0),
       _float("postEqNotchHz", 80, 8000, 800, centre_skew=True), _float("postEqNotchDepth", 0, 1, 0),
       _switch("delayEnable", 0), _choice("delayPingPong", ["stereo", "ping-pong"], 0),
       _float("delayTimeMs", 1, 1500, 250, centre_skew=True), _float("delayFeedback", 0, 0.95, 0.4),
       _float("delayTone", 200, 20000, 6000, centre_skew=True), _float("delayMix", 0, 1, 0.3),
       _switch("reverbEnable", 0), _float("reverbPredelayMs", 0, 200, 10),
       _float("reverbBandwidth", 0, 1, 0.7), _float("reverbDecay", 0, 0.95, 0.6),
       _float("reverbDamping", 0, 1, 0.4), _float("reverbMix", 0, 1, 0.25),
       _switch("crushEnable", 0), _float("crushBits", 4, 16, 12),
       _float("crushRateHz", 100, 96000, 22050, centre_skew=True), _float("crushJitter", 0, 1, 0),
       _choice("crushDither", ["off", "tpdf"], 0), _float("crushMix", 0, 1, 0.5)]
    + [p for n in range(1, 9) for p in _matrix_slot(n)]
)

BY_ID = {p.id: p for p in LAYOUT}
assert len(LAYOUT) == 157 and len(BY_ID) == 157

# Ids a preset may carry that are not parameters: the processor's migration reads them.
MIGRATED_IDS = {"driveEnabled"}


def centre_skew(low, high):
    """Skew that puts the geometric mean of the range at half travel."""
    return math.log(0.5) / math.log((math.sqrt(low * high) - low) / (high - low))


def lfo_sync_rate(division):
    """The "lfo1Rate" value whose knob position selects a sync division (row of the division
    table: 0 "1/1", 3 "1/4", 5 "1/8", 7 "1/16", 9 "1/32"), in the middle of its step."""
    rate = BY_ID["lfo1Rate"]
    position = division / 9.0
    return rate.low + (rate.high - rate.low) * position ** (1.0 / centre_skew(rate.low, rate.high))

"""The list forms of talvor fit's options, read for python3 -m eoscore and
the manifests of eoscore.fit_manifest: NAME=VALUE lists and row lists."""

from typing import Dict, List, Tuple


class OptionError(ValueError):
    """A list that is not in its option's form; the message names the option."""


def assignments(option: str, texts) -> Dict[str, float]:
    """'Vo=46.5,Ko=300' (texts: one or several) as {'Vo': 46.5, 'Ko': 300.0}."""
    out: Dict[str, float] = {}
    for text in [texts] if isinstance(texts, str) else texts:
        for item in text.split(","):
            name, equals, value = item.partition("=")
            try:
                if not equals or not name.strip():
                    raise ValueError
                number = float(value)
            except ValueError:
                raise OptionError(f"{option}: '{item}' is not NAME=VALUE") from None
            if name.strip() in out:
                raise OptionError(f"{option}: {name.strip()} given twice")
            out[name.strip()] = number
    return out


def rows(option: str, text: str) -> List[int]:
    """'3,7-9' (1-based rows and ranges) as 0-based indices."""
    out: List[int] = []
    for item in text.split(","):
        first, dash, last = item.strip().partition("-")
        try:
            low = int(first)
            high = int(last) if dash else low
        except ValueError:
            raise OptionError(f"{option}: '{item}' is not a row or a range of rows") from None
        if low < 1 or high < low:
            raise OptionError(f"{option}: '{item}' is not a range of rows from 1")
        out.extend(range(low - 1, high))
    return out


def priors(option: str, text: str) -> Dict[str, Tuple[float, float]]:
    """'Kp=4:0.1,Vo=46.56:0.01' as {'Kp': (4.0, 0.1), 'Vo': (46.56, 0.01)}."""
    out: Dict[str, Tuple[float, float]] = {}
    for item in text.split(","):
        name, equals, rest = item.partition("=")
        value, colon, width = rest.partition(":")
        try:
            if not equals or not colon or not name.strip():
                raise ValueError
            out[name.strip()] = (float(value), float(width))
        except ValueError:
            raise OptionError(f"{option}: '{item}' is not NAME=VALUE:SIGMA") from None
    return out


def sigma(text: str):
    """A sigma for every row: a number, or the text of "PCT%" and "PCT%,MIN"."""
    try:
        return float(text)
    except ValueError:
        return text

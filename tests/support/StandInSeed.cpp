// The "demo" seed: what script/run shows a newcomer.

#include "tests/support/StandInService.h"

namespace pelimo::standin {

namespace {

using std::chrono::hours;
using std::chrono::minutes;

// Small pictures for the demo, inline so the seed needs no files: channel icons and one photo.
constexpr const char* classroomIcon = "data:image/png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAADAAAAAwCAIAAADYYG7QAAABf0lEQVR42s3OVVZCURgG0H+IiiASIggSkhLis92F3d0d2J0jgUtc"
    "On3ynDuKb609gE01nRGuK1Lbzcl6orLeqKwvWsf0R+UDgnxQUDBDgmJYqB+JMcrRmHIs1jAe5ybiqsm4KhRXhxLqqYRmOqGZ4bSz"
    "Se1csnGe0y2IukVRtyQ2McuifiWlX00ZmLWUYT3VvJFmjJtp41batJ0hqI0UQtqYdjIEtWnZlUI4Gx6C2pj3sgS1Me+zENLGfJAl"
    "qI2Fh5A2lsMsQW2sRzmC2liPcwS1sfEQ0sZ2wkJIG9tpjqA2rWd5gtrwENTGfs5CSBv7RZ6gNo7LAkFtpBDSxnFVIKiN85qFkDbO"
    "cIGgNq5wkaA2rpsiQW3ctyyEtHHfSSGcDQ9BbTz3JYLaeB5KBLVpe5RCOBsegtp4n8oEtfE+sxDSxvtSJqiNj4eQNr7XMkFt/G8V"
    "gtr43ysEtQnwENIm8MFCSJvAZ4WgNu1fVYLa8BDUJvjNQkib4E+VoDYdv3//6xu0y+9d23MAAAAASUVORK5CYII=";
constexpr const char* clubIcon = "data:image/png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAADAAAAAwCAIAAADYYG7QAAABi0lEQVR42s3ODy8UABzH4d/LicUyGk1LY1hZVsbwUcvUtLS0mppM"
    "o2UYTYuxatXunHPXuVzX+ZekRCqpqJD0Yvxexvd5BY8dCJAWID3IwSAZo2SGOBQia4zsMDlhDo+TGyEvwpEo+VGOvuBYjIIYxyco"
    "jFMUp/glJZOUTnIiwckEZa84laQ8yenXnElRkaJyiqppqqepmaF2hrpZzs5xbo7zb6ifp2GeC2+5uEDjApfecXkRk9o0eUhqc+U9"
    "JrW56iGpTfMHTGpzbQmT2lz3kNTmxkdMatOyjEltbnpIanNrBZPatH7CpDa3PSS1aVvFpDbtHpLa3PmMSW06vmBSm04PSW3ufsWk"
    "NvfWMKlNl4ekNt3fMKlNzzomten1kNSm7zsmten3kNTm/g9MajPwE5PaPPCQ1ObhBia1GdzEpDZDHpLaDP/CpDYjvzGpzSMPSW0e"
    "/8GkNk88JLV5uoVJbZ5tY1Kb5x6S2gR2MKlN8C8mtQl5SGoztotJbcL/MKlNxENSm+geJrWJ/WcfLWqA9mMtXP0AAAAASUVORK5C"
    "YII=";
constexpr const char* familyIcon = "data:image/png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAADAAAAAwCAIAAADYYG7QAAABU0lEQVR42s3OVXLDQBAFwD2xHFsYZmYGh5mZ6UwrWMpXRrOXeFV9"
    "gBYyy2SWys5UdrHuVPakspf1pXl/kg+wwSQfSvJhNpLko0kxFtfG42IiLibZVFxMx8VMrZyNyrmonGcLUbkYlUtsOapWwmqVrYXV"
    "elhtsM2w2gpVOxRQG9VuCaiN2qYQ0kbt+BDMhkNIG7VLIaSN2qMQ0kbt+xDMhkNIG3XQElAbfdgUUBt95EMwGw4hbfQxhZA2+oRC"
    "SBt96kMwGw4hbfQZhZA2+rwpoDbmokNAbTiEtDGXFELamCsKIW3MtQ/BbDiEtDE3FELamFsKIW3MHYdwNnUIamPvGwJqYx8ohLSx"
    "jz4Es+EQ0sY+UQhpY58phLSxLz4Es+EQ0sa+NgTUxr0FAmrj3n0IZsMhpI37oBDSxn1SCGnjvnwIZsMhpI37phDSxv0EAmrz9xv8"
    "A68YDtp3jmCEAAAAAElFTkSuQmCC";
// Attached to the first classroom notice; because it is a data URL, it needs no State::media
// entry, unlike the class photo in seedConsole.
constexpr const char* fieldTripPhoto = "data:image/png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAAUAAAAC0CAIAAABqhmJGAAAYS0lEQVR42u2dW5sV13GG10/c17lJ4pxPlqU4iXO0ElmJLG+ZBKEI"
    "sCWMkIXRABbCEngAMSAYxHE4BAzGEkaxfMOPSEhGHvZ0r1X11WGt7h7qed4rPczeu1r1dnWvQ6301XcfBUEwUVJcgiCYsMDPLD16"
    "5t1gCJaCgdhCWZS+tvQoCIKJkp49+OjZpepM7ro0uCb/d+WDQdhCCZ+eO/iIJf6XK3gumCwTSrP0l4fif9gwPL7ywSBspSxK8b9z"
    "bHy9NodHQ+VIn4ZsSQ2u49fDIoNIfxXAjOTG0TLhU4vrNdBFbFCUGifoXyP8eAsBxDvSe0SrhE/IZYpbexXZbMn9N08xte8LE0qz"
    "5HxphLfPqrdYrx/gdUEqZfM33ntaGOntYNCET/WuS637QhMaXBPf5P5bR4444feTJnEjGCTh04Quynhwry1ejv3dlsPr7vCNCd4F"
    "ENIYrsXWYDwS/j3N+6OB/J1bWH5HUssLMZLL1OZps4qHEj3+YbIY7wIVzR/fe0GqdAkEV6TB3UH+7b7hWyqhUYZ/PDolGpl/pHrO"
    "N0v4pLzzHWlxFUaI/bm0vYf/NBHam78FEj5Zbnv13n9ao42icW2ETPhJhm+OnuzPrqR9u8f7+gmfGj/kON8FbLjHUqtCetj4PMEH"
    "TSj/AB/n61T4kSd8qhd51atQG3vItbXUSfjPI0Mn/zhVHyThk+CRpsnLzGgRvM45mlnBxn/5cCxUcb6h52NI+GSM2fgCU/XquI2v"
    "OL1VPl9HToU5L4yAqsJXreejSvjULGb0KjTHHsjzdeR0E/JYl2+NgP6v8hK+huTPjzXhk+eNrTxW8c2poR7sca+coJlSf14kOO5E"
    "+StMtpsl30oJn2q8q7iPUjoj/231XjUd/ZR6+K8DITV/zIabct4jmRMRcIMBCU//Gw7A+rxwWvx0cvLfftoaN9srGD7FhE8N7me1"
    "428spO7l00XRGk6+1JAatjfT25jzlVI3LUarHH6oM+Q4LNBQ6rFhqqjVyeVNfLshna822j5M9R5ZwiffUKkxxmOjmL14QT5m+4Jl"
    "cKilolotXyY4IaT8UXrVy3r/z53fQtCV7henkPDJ6072Yo15hTpYfiQ+UFTFUomiIg+/UxmR+WxooLd9rKXbNeddkjnZxxsUcwnf"
    "Gh8v1hnFNdZSVFEPLecna+Gj+v9Hqla3r7HzWzeZ8/XyNmUfUdyHE31nEcXIv913LLeepY5avlINL9Vd7F2nxiv3IAmfdO8eNSYM"
    "PK+F6zyndTjXLKpFUUqtU12+W4H+t+hUd7R3nUzO2wbPB0n4tPj6YRxXeKnV3GAzJxWWVhJVbKlKy20VUKq+EIu7ulmNWya8Y86n"
    "4ouHZFDBd3pgEF7ynn1RP/oqLJWZ+RHFv7tCfxfieVV71+nnvG/CV835RL940AOG+gnA5abrB6RyvqSbgDnhVlRLrkKKmrX8j9M+"
    "OKjeRGA84V8eX8In3XDCy36hovEbMC4/eNk83itwlSuqhKheWm53wq56A3vXGTzh1Tmf+oMKxikB6UT/t4dDum7hO46iGlzVWUrJ"
    "ttLlVTP9z5Sq3szeDYenmPCpOJBw0llswZy+ZH2Pz/oh4aypekjJy1WZpXItd5jRqL7wmxvbu86IEh7O+bQxlgAND2pn+Ros6/H9"
    "Cv3E6VCuYpY+cewMw2sG2A9nPR9E4CkmfMoPIZySWH3KOn1fL3L7YqNXtKJu0vUjk65SVwlLRR7+51kNVtUHsrfjsKKSvTJEwqfS"
    "EMI2ldWg20bJHXkFXuogmKpxLK2kqyVRvbR8XYVd9QEFnlzCJ9GooG4qT70upy7adUi6cWB7aRW5qtHy4ww7hWQ/RKr6gAL7VrIG"
    "OZ86gwe6Ob1tHm4L4sewfOk2w8yqy1srritqqUrLXUKUqi/8zgHtXQfJ+fEkfGLHA7cbZurBVTj2mL9rXDCoXZkkmLbx0BVyFbB0"
    "k3XnGHbDsB+FqD64wNsNq1PaJ3zaGBLEh/i3Oy3B2TYO7OuTSjM3r7bSlRHV4OQ63zvPI/3Mkt7DC1yYtR5nwqfMYCA3xE/My/su"
    "r2uMcpXSio+uWWNxXbOuGp3c4PsAog8kftjgAuNlbAwJn7KDgTt0ShvErhq54tvVKyI8310lukpFpWxczfAGSfZPFLaPQeDFnJeu"
    "P2mf8Akc3JcqDYptCdjCdnhpoWJRxGveBRbUFRUVc7LPmwWkn0MY/vgHDy6wJefbJ3zqjAHi83U7tFYr1so6I1/3q1gaoS6wuzBj"
    "eVc5Szd5eAFiTw/wD0HhH//gwQUmJqidc94jmVNmZB+YqZOtoVMtkUW1d12Fv4NbbPiaZS7HUGAtuhKW7mkO4fb6rx2DwBNK+LQx"
    "+lecqTtrUppfHGtYB/+qcYG+diUwtEbi45rGFnTNukro9INPWsO6PbjAxhrWOOFTZky/PE0nUhpfFrtjCOyLgV93HXMyGcvpWtJp"
    "L8FFA+WPZcUeXGBLwoM575jGKTumL/P5Y82C2NfOjAjNqmDhBKyLsYiuqKi/ke2thhCGb/zUwQWm15mMLeETMkGXXUyzU2716/V3"
    "txg309CLhHfa5mCbGSsSdd8ilyqw8PmI2IMLvLuwwmScCZ8WR/PBCfddQqV3YkvbddE6+ClcLbyrprFvyI3t68qIulmwtxtScnvx"
    "d45B4GYJb8/51J2d42bbvZSm9q+crYN8q80u4WpEl/dYF2P7rhJe/fByC1CxB3VYmfCSnPdN+LQ+jl+cbVf5vJtby75zZLCL+3fr"
    "jNU+GEuNBXUtqfUOwRUh5Y/CxR5QYHbFmC7h6+V82pOblEN8/r58mSu4T8U34PzGN9XOG2ipk3uZ1RrLi7og3v7KEJL3f+eAAvsm"
    "/G5JwutyPvWn5nx9xreq7GqFZf8NviyxSpktG8voyon6o0WuOrHwmbzYm5UexF4+4VcFi7rbJHxi59kFPq+KN6nsPjckml047IKn"
    "C7XKrMDYsqslRQ9UpqR3yepBBMYT/g1twrvnfFqclJPJjIS36rD1TBq57sMVi/6tczxmaVlj+7oSjr17rRao2JuVbmyvpYAZy5gl"
    "4VN3Lq68Ygb0+U1w05nf5lKHHa2rkqX/wmVPlmdj+qk4byyna0mzJZo1EvJvRWIv/v5m9oIFbI8w4d+on/BpfeA+P7H+icxnhdLU"
    "htLzfgh3txIbAPaMrMyyxvKi/kbCg9UoeY4o3cDeJzk/wYRP/Vm4t/x83mPYWdaGN1WbdZDFT5Wk7TwVy3QlRT20yHUzC5/GiE0q"
    "3UDgfVNO+NSZiOsvlGFj26vdd0KHao8582mSna6C1cXYaoo20iK6liw9XIGS24jSDRx+m0t40Gdlwl+wJnyiZ9UVse1VbSUTbxCX"
    "A25YhTbuXCSlvVRXWqmxfV1Lsv34hj+Q2AWlF312V5dJePpp9KJbwhtzPi1OwaEysz7DSovidITdtrpXZOzIpGV1Lcn2XgVwsTtK"
    "92V2tHfYhHfM+bRpSv2yXuZ9hh1kwyLdaqdYBeUuLV1jWV0zpt38kiOubHwsInbR54X67GLvpjUkWMKDPrdP+LQ+/5ZZH3NZG9sl"
    "eO8YufN7bz0/hdtiwU086tFj4p2WkVZnLCnq+4vcUrHwCYzYWp/V6m5MOOcXhNVJ+LdqJnw6wC2OoWXGw9sn2vCNBbwX9hPfv47v"
    "uZOuhVJIu6SVltW1pOhRV0p6s0qDMoPe9ieoFnNeJDOU8JfaJXzqxMbLfIXZXwJtBMX2eVeF3sj+tmJ7gHCeNv+EnJV2jZeWNrav"
    "K2HdT/7LB1TsnNKEz3mZe8NgiwNgxGyzKOHfGV/CJ2Ia3R6bYBdoIVRFzPtKFL5OulEWktb2Wku804LSIsaWxPvACVxs2mdQ5kO0"
    "zNdayOyY8GDOJ+QudQBYgw6GR0fIh6oC7BcBbZfFVh37PiELpC0by4t6+0s+dGLjA1mxaZ+NMrPzzGNIeHXOJ+ldShDbFXRLtyhO"
    "O/TPeEdlrGh9hf4JmZSWNrbvakm8Yx3uwGz+Q0bsstJFn8syK5+xpQkv8blNwifRXUoX236yY8MPh4NoQLG/prSKYlt6PCak7RhL"
    "idpT8bgZQu+80gWf8zJnH7O1ZfnglBM+4YHJYrsK7+Qm+7C84+unZI87uB0PX2JRqdjmpc3V2L6uJf1++jMrkNg5nzv1uSRzxbIM"
    "y3xAkvD76yR80t2lxLFd5Zsz5N0GAgY7ObHf+yN4A616XZSm2EqkpY3FRV02g4vN+2yR2ViWJTIfcEx4OOeTckxvTbwv7ADZdWV/"
    "Q+j2MQekm/LWmKVRh528FUhbMJYX9e4TThhY/BxWbMJnqcwWkw+TC7NpmRUJ75XzSfC8cb284pzbvS3otJILtQOvJdbkSdSeYkki"
    "reObLeItLm3HVULCkx3ukWz+x7zbBZ9BmQVl2fy2fEi1C1LWXciQ8Ek5On+d3z6i6MYg0BsG+SKoScWaaRGyw0Ny+fHYYmzJz1MG"
    "SoZbfC49Zm/IXOMB20XmqgmfHAKjZV5DG6zgcaqhv3oJ2/5+SLGkUT4iJS22JWlZXQkPP/q5BlTsnNIlmdVl2TLuJZX54BAJn46a"
    "J80Pa7dr40G6syTsLENLCxZb9cstUmxL0naMFVl6WoXIbcJngcyby7L6VRmvXodFCb9WMeGTMTBkY+chebckY8B4f7aDcM+Kw5L9"
    "A8qX29s9b8liq5OWt/T+l6yo2Phz1m2jzGxZ/gB/wIZfld0Sfs0n4ZMmMHVs1/k+SflQYc+zf8V+1yG4bQW+6cf0ctvzNlNs7+a8"
    "zUlLGUuKekYFIzbm86LMpXfmbFm2mnzLmvCH2yZ8Ugd2RL6l87C2+5kjh4Qdoai9tdwWgkreSqVldf3SvV9kOCsk+yElsTtKa2QW"
    "miwd9BLJDPkstJol6W5RCpnR9khlvTWUP1nUF4rfrHcLXtvo6i0iLasrIeTHn8pA3c4pLZC5icl89bo5fMInxcPGUeFmTml4gmiv"
    "axQVd4cCdti6zNwavWWkLRtLCHlOCO52x2dE5tomm6rXTWUnMGPCJ7fAbkGdFujwRGKLoL/xPazpzPvSYlvNW6TYLkrLGttV8bMn"
    "nIdZ/CtW7KLPwrLc2OSj8u4iVXM+VQmMje2moH2hO+/BxoqkHcZbTFpKV87SVRje7bLSIpmHMlkh85HKCZ/sc+WgzO+zjQtvmtqU"
    "ol1Rb2Jd3eBeFsQGoPbelqTtGFu09EGGCzDZPy+5TfickXlAk7HqBRYwtoxJEz71A0NNhmUW+Vx0WwXS+jTb3u2otth+iC+6aOZt"
    "r8b2daXN/OSXPAK3e0ov1udhTT4u30rBJ/wtNOEVOZ8sE+XsbuxSZzOiF+mRatANU4+KetDc1qxM1o9LFcaQxdKSxhJyXgQQud3x"
    "WSRzdhy7b7JxxItZfX1b0CHoqLb5LkLqBKZev4bITHQqBPsMCyh/oKgbI79F/g7q7bLB2xXY25K0rK5dJx8+4RLA4r9n3S76XHjM"
    "pk1eMZi8jJt8R9Z+QNaaU5vzib0/6QJDZGYjRKPVNjfmezLelu2Sx7096eFt9rV28fGYMLbvKu3nZRLI7bLSGZk3P2b7mnzSw+Rj"
    "8l5fNRI+4e8MUGCEzLfRtqOiONWi0s0ZRa0tfLztPypL6m2p2OalpRX9PMMVkuyfEHov+syY/MBkMj2frDZZIXOlhE+KdwY0sDvF"
    "1oTZ8JAgjXwg6aVKd5DKb7vteyscmlJ7y0ibq7EdV69wXP3vPFdEepP1OSuzr8n0cBdiMl29jkk67NoTPlne/gUdFe5grUZvu3UV"
    "J1zlO6rekRRbzFvL0JTU21Kl7RRYXNF1rhWg/4ryuVefs5U5+4BNmOwy3HUS6zrgkPC2nE+C+xO5NUQm8x2+e3A+VAnsJx/DGjUS"
    "PS5OqLw9LXrF5Z6T6WK7KC2ra1fOX3VZ69H/N6zeeZ83y5wty9KazBRkucmi6nW8ScInzZPGPUEvBSi2XlvwD70hOpUfF0qr9Pbn"
    "Qm+5ktv3Nvt4TEjbd3WN43oP9k/6ViMyZ8ty0eRqL8mMyRKZj9dJ+KSbIlcHJmgaTHb9pyA/B++EvMz2pgH38XFLHUWPygpv89LS"
    "fn5R5MYCxD8jDF/0uSRzDZOlj9bgrsYTveabPgmP5XxSPGnIArvLtws29ftXHSkA9UO+6+btivkVV+otKG3H1RsV6FgtlbmNySuO"
    "Jt9V9sfWJXwqRgU8aRCBIbEta7v7HzeLiht7guwCZ1ztaFQX8jZbY8vG/vZ85gjlc68+b8gMmuylsYPJ96Cem8uGEy1KJPX96bS2"
    "v1G39/fPZFarWS70MT8BNFs9BXjb7FGZ8DZbbBel7ej0O/NZY/I+b5Y5W5YbmHxG+xA6YMIn+/0JbW50j+n6vUwGaYU7c4Dtt5rv"
    "LHVfuVAZVdfoba7StpcWkTn7mK0z2XGsCzGZkpnMeZeETz5PGlhgpwrt/MWndXAgH5htaI42cAS8bVpyc96OU1qBzOTTdeNH6zNY"
    "Ky9G5nv+CZ/09yfS5NNYv2/ihI4TTtDngyB9kqmWF0JvnUsu6e34pWVldjEZ1VhuMv0cyhcwj5xPG4Gt+pm8wjUQJfr3n7wnO4ZH"
    "cH6P5AgCopPjGclGXN+Si3j7u/PZlgE3uV5BFph8f4CET+r7U8lkhczskRx02NKTe/hTCO4zfeHOqvb0seoqSu6W9JYxWVWQRRoL"
    "TC5VLyDnLSdObfzHVHrMoO9PusDw2Cxxgkf7nAallXgbJXcLFmSJyYjMp10TPhnvT+rARGdwGDldPkBkRdg2Od9oSr5cuaMuVHKf"
    "Vm9Zk9GCLNLYUrrgXvb2nE+PA0OispgMxrZJ6fvKk7VOqw77OSPpnHzO/KjMPy2TJfcr81nwFaAguw9Zuyf8ijnhkzIqODAktjPS"
    "U7PKgAdwZQ8TOQu2YuW89X1aDm9lJns/V1/wTfhfCBIeyfm0ERgSldHk7NEbpaN0RHFCx3MBB/8Q0iLtplzmcqPk+hZk5zlksgvf"
    "ueYJn6563Z+EgRHn6JypAH78D91CmfbW92k5nLSY7PtcjZh8XtK83ivnkyIqqcmIzGyEXvAnAH2GeivdJITPCf3efBYYkc48Sbc9"
    "iRL+XLWETy6PGURgSGznDGfe6c7UOwdKC3prWUH1RajbSuMvrGszL7ZKeDznkzoqmckPimfnZMM796n4YEvZ+XqfQSeMXJB6y6lL"
    "jC2HbM00Fr0ei0y+AJ4p85n4bMcSSRRV8f7EmXwBOy+ne8jdp2aAU/boc0by7ZTh/fTsSoywq73JxiXWpdJFV69V1amOLOnmr00L"
    "xxGTGZkf8GfbUQHLT8FcFZ4zcpHzVrf48ffns2AQ9AszP4faaCKnyXglfOpEJdKYuj89hNrwF0+1ww6tPI+fiwkculc8u6DcnJXY"
    "mks8LYdCo9M49wSKl65LwyV8AqPS3Z/owIgj7VZdwQ/duyj0VrrFL7SZisZ46SJMbpDzyR6VwOSH/Hl2Fx5UhD9676HWW1Ld8GQq"
    "Jku7gjAm10/49AfzWQlCY/T+9Hn+dBzwDDtdqOznXASO9iqdYEB3jeuXXOLyBiNEXbqk1csr4ZNXVNfYbt2fk0ddPRSfOouQP8z2"
    "IXm6F+xtqPuUaiwxuXbCJ5eoZN26ydi6h83+0gBwwi19XBDbXTnbOC4E2JoaA6VLUb3Y05Vpkjoqi8lXCkdRXqpM9gTNK3Jvo+RG"
    "QZYm/BX47FUR6Q/nMx30/YkIjI9tc4SXLaIWDrxlD+bDvX2M+hoGE0JduhQJf7mBwERUeGD06bKXPcBPuyVO+so+KkdOP+UmU6VL"
    "lfOK9E5V70/XJQfV4QdG6+DPvCWPDoqSGzAJzx3+VCPhU5snjevAqZPsUdFstMifXwOO1QxvgyomV0j49EfzWSXAI62I8PAg0RPl"
    "ywdVE6d+1btEwVZCk/C/siZ8GiywL5gToq+RQfKQ58ojR/VFRgb2hL9ROeHTKAIDwrOTPb36RngbtEr4G/AZ6DhppLFtjlAUZ+ev"
    "6DPmQ9pg0gmf/ng+Gxz0fHc5pY8dQ9TB04xXwqdphacmMiaYos8sKa5dEEyXEDgIpizwn8xnQRBMlBA4CELgIAhC4CAIZAL/6XwW"
    "BMFECYGDIAQOgiAEDoJAJvCfzWdBEEyUEDgIQuAgCELgIAhkAv/5fBYEwUQJgYMgBA6CIAQOgkAm8F/MZ0EQTJQQOAhC4CAIQuAg"
    "CGQCf3U+C4JgooTAQRACB0EQAgdBIBP4mfksCIKJEgIHQQgcBEEIHASBTOCvzWdBEEyUEDgIQuAgCELgIAhkAj87nwVBMFFC4CAI"
    "gYMgCIGDIJAJ/Nx8FgTBRAmBgyAEDoIgBA6CQMT/Au7eKRiokN+4AAAAAElFTkSuQmCC";

// Builds an unsaved Message with the channel, title, body and time; every other field keeps its
// default, so callers set kind, choices, thread or priority before calling addMessage. The
// explicit time matters, because addMessage only stamps now() when createdAt is still Instant{}. A
// notice made with start - hours(50) therefore stays fifty hours old.
Message notice(const Channel& channel, std::string title, std::string body, Instant at)
{
    Message message;
    message.channelId = channel.id;
    message.title = std::move(title);
    message.body = std::move(body);
    message.createdAt = at;
    return message;
}

// A small photo (48 × 48 JPEG) the console seed's messages show.
const std::string& seedPhoto()
{
    // Built on the first call and shared by every caller through the returned reference. The
    // length is passed explicitly because the literal contains zero bytes, and the constructor
    // that takes only a character pointer would stop at the first \x00. The count has to match the
    // literal's byte count whenever the bytes change.
    static const std::string bytes(
    "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xdb\x00\x43"
    "\x00\x0a\x07\x07\x08\x07\x06\x0a\x08\x08\x08\x0b\x0a\x0a\x0b\x0e\x18\x10\x0e\x0d\x0d\x0e\x1d\x15"
    "\x16\x11\x18\x23\x1f\x25\x24\x22\x1f\x22\x21\x26\x2b\x37\x2f\x26\x29\x34\x29\x21\x22\x30\x41\x31"
    "\x34\x39\x3b\x3e\x3e\x3e\x25\x2e\x44\x49\x43\x3c\x48\x37\x3d\x3e\x3b\xff\xdb\x00\x43\x01\x0a\x0b"
    "\x0b\x0e\x0d\x0e\x1c\x10\x10\x1c\x3b\x28\x22\x28\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b"
    "\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b"
    "\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\xff\xc0\x00\x11\x08\x00\x30\x00\x30\x03"
    "\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xc4\x00\x16\x00\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x03\x05\xff\xc4\x00\x15\x10\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x12\xff\xc4\x00\x16\x01\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x05\x06\xff\xc4\x00\x16\x11\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x13\x14\xff\xda\x00\x0c\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00\xde\xa2"
    "\x93\xa2\x92\xf3\xb4\xd7\x52\x8a\x4e\x8a\x33\x97\x52\x8a\x4e\x8a\x33\x97\x4e\x8a\x4e\x8a\x5d\xce"
    "\x8b\x75\x28\xa4\xe8\xa3\x39\x75\x28\xa4\xe8\xa3\x39\x74\xe8\xa4\xa8\xa5\xec\xe8\xb7\x56\x8a\x4a"
    "\x8a\x33\x97\x56\x8a\x4a\x8a\x33\x97\x7f\xff\xd9",
        348);
    return bytes;
}

} // namespace

// Adds the demo world to State: an operator account, six channels, a device that holds
// identifiers, two member devices, a spread of messages, one reply, a house ad, an announcement
// and a static update feed. Subscriptions are made before any message, because addMessage gives a
// message one delivery for each subscription that exists at that moment. Each helper takes the
// state lock on its own, so this must not be called inside withState.
void Service::seedDemo(const std::string& consolePassword)
{
    // Read once, so every seeded time below is an offset from the same instant: messages lie
    // before it and deadlines after it.
    const Instant start = now();
    // Not an admin. It owns the classroom, club, family and book channels; news and badminton keep
    // whatever owner a default Channel has.
    const ConsoleAccount operatorAccount = addAccount("demo@pelimo.app", consolePassword, false);

    Channel classroom;
    classroom.name = "3학년 2반 알림장";
    classroom.description = "담임 선생님이 보내는 학급 소식";
    classroom.subscribeCode = "CLASS32";
    classroom.welcomeTitle = "환영합니다";
    classroom.welcomeMessage = "3학년 2반 알림장을 구독해 주셔서 감사합니다.";
    // Optional identifiers; the classroom members below pass their own name as their external id.
    classroom.externalIdMode = "optional";
    classroom.externalIdPrompt = "학생 이름을 입력해 주세요";
    classroom.ownerAccountId = operatorAccount.id;
    classroom.icon = classroomIcon;
    // Reassigned from addChannel's copy, which carries the generated id; later code reads
    // classroom.id and compares pointers against &classroom, so this local must hold the stored
    // version.
    classroom = addChannel(classroom);

    Channel club;
    club.name = "동네 축구회";
    club.description = "토요일 아침 축구 모임";
    club.subscribeCode = "SOCCER7";
    club.ownerAccountId = operatorAccount.id;
    club.icon = clubIcon;
    club = addChannel(club);

    Channel family;
    family.name = "우리 가족";
    family.subscribeCode = "FAMILY1";
    family.ownerAccountId = operatorAccount.id;
    family.icon = familyIcon;
    family = addChannel(family);

    // Channels to add by code ("+" beside the channel list): one without identifiers, one that
    // asks for one and one that requires one. New devices do not join them by themselves.
    Channel news;
    news.name = "동네 소식";
    news.subscribeCode = "NEWS2024";
    news.enrollsNewDevices = false;
    news = addChannel(news);

    Channel badminton;
    badminton.name = "배드민턴 동호회";
    badminton.subscribeCode = "BADMIN10";
    badminton.externalIdMode = "optional";
    badminton.externalIdPrompt = "동호회에 등록한 이메일 주소를 입력해 주세요";
    badminton.enrollsNewDevices = false;
    badminton = addChannel(badminton);

    Channel books;
    books.name = "독서 모임";
    books.subscribeCode = "BOOKCLUB";
    // Uses the required mode, and the prompt's example value is the very identifier the holder
    // device takes below, so typing it reproduces the taken case.
    books.externalIdMode = "required";
    books.externalIdPrompt = "회원 번호를 입력해 주세요 (예: M-1024)";
    books.ownerAccountId = operatorAccount.id;
    books.enrollsNewDevices = false;
    books = addChannel(books);

    // Identifiers already taken there, to try the duplicate steps with.
    const Device holder = addDevice("android", "지난 휴대폰");
    // The holder has no subscription in the classroom, club or family channel, so none of the
    // messages below gives it a delivery.
    subscribe(holder.id, badminton.id, std::string("minji@example.com"));
    subscribe(holder.id, books.id, std::string("M-1024"));

    // Two members who already answer, so the console has something to show.
    for (const char* name : {"민지 엄마", "준호 아빠"}) {
        const Device member = addDevice("ios", std::string(name) + "의 iPhone");
        for (const Channel* channel : {&classroom, &club, &family}) {
            // Only the classroom subscription carries the name as its external id. The pointer
            // comparison works because the list holds the addresses of the three locals.
            Subscription subscription = subscribe(member.id, channel->id, channel == &classroom ? std::optional<std::string>(name) : std::nullopt);
            // subscribe takes no display name, so the name is set afterwards on the stored record
            // rather than on the returned copy.
            withState([&](State& state) { state.subscriptions[subscription.id].ownerDisplayName = name; });
        }
    }

    // Every kind of card the app shows: a thread with follow-ups and a photo, a link, a long
    // text, an urgent notice, asks with and without choices and deadlines.
    Message trip = notice(classroom, "현장 체험 학습 안내", "다음 주 금요일에 과학관으로 현장 체험 학습을 갑니다. 도시락을 준비해 주세요.", start - hours(50));
    trip.image = fieldTripPhoto;
    trip.url = "https://pelimo.app";
    // Saved back so trip.id and trip.threadId are known; addMessage set the thread to the
    // message's own id because it was empty.
    trip = addMessage(trip);
    // The two follow-ups come one hour and twenty-four hours after the trip notice, and each is a
    // direct child in the trip's thread.
    for (const auto& [text, at] : {std::pair{"버스는 오전 8시 30분에 학교 정문에서 출발합니다.", start - hours(49)},
                                   std::pair{"우천 시에도 실내 전시관 위주로 예정대로 진행합니다.", start - hours(26)}}) {
        Message followUp = notice(classroom, "", text, at);
        // notice always sets a title string; resetting it makes the follow-up untitled instead of
        // titled with an empty string.
        followUp.title.reset();
        followUp.parentMessageId = trip.id;
        followUp.threadId = trip.threadId;
        addMessage(followUp);
    }
    addMessage(notice(club, "이번 주 경기", "토요일 오전 7시, 초등학교 운동장에서 모입니다.", start - hours(30)));
    addMessage(notice(club, "회비 및 시즌 일정 안내",
                      "안녕하세요, 동네 축구회 총무입니다.\n\n"
                      "다음 달부터 새 시즌이 시작됩니다. 경기는 매주 토요일 오전 7시에 초등학교 운동장에서 열리며, "
                      "비가 오는 날에는 구민 체육관 실내 풋살장으로 장소를 옮깁니다. 장소가 바뀌면 전날 저녁까지 "
                      "이 채널로 알려 드리겠습니다.\n\n"
                      "회비는 한 달에 2만 원이고, 매달 첫째 주 경기 날 현장에서 걷거나 계좌로 보내 주셔도 됩니다. "
                      "회비는 운동장 사용료, 공과 조끼 구입, 연말 모임에 씁니다. 사용 내역은 분기마다 공유합니다.\n\n"
                      "처음 오시는 분은 축구화나 운동화, 여벌 옷, 물을 챙겨 오세요. 실력은 상관없습니다. "
                      "궁금한 점은 언제든지 답장으로 물어봐 주세요.",
                      start - hours(28)));
    Message vote = notice(club, "유니폼 색", "새 시즌 유니폼 색을 골라 주세요.", start - hours(10));
    // An ask with choices but no expiresAt, unlike the later classroom and family asks.
    vote.kind = "ask";
    vote.choices = std::vector<std::string>{"파랑", "빨강", "검정"};
    addMessage(vote);
    // Added after the vote although it is older. Sequence numbers follow the order of addMessage
    // calls, so the vote has the smaller sequence but the later time.
    Message urgent = notice(classroom, "휴교 안내", "태풍으로 내일은 휴교합니다. 가정 학습 자료는 알림장으로 보내 드립니다.", start - hours(20));
    urgent.priority = "high";
    addMessage(urgent);

    Message question = notice(classroom, "학부모 상담 일정", "상담을 원하시는 요일을 골라 주세요.", start - hours(6));
    question.kind = "ask";
    question.choices = std::vector<std::string>{"월요일", "수요일", "금요일"};
    // Open for three days after start. The reply set at the end of this method marks it read one
    // hour, and answered two hours, after it was sent.
    question.expiresAt = start + hours(72);
    // Saved back for its id, which the final withState block uses to find the stored copy.
    question = addMessage(question);

    // An ask without choices, so answers are free text.
    Message dinner = notice(family, std::string("저녁 메뉴"), "오늘 저녁 뭐 먹을까요? 자유롭게 적어 주세요.", start - minutes(90));
    dinner.kind = "ask";
    dinner.expiresAt = start + hours(5);
    addMessage(dinner);
    addMessage(notice(family, "할머니 생신", "이번 일요일은 할머니 생신입니다. 점심은 다 같이 먹어요! 🎂", start - minutes(30)));

    // A conversation: the teacher's question with a long address, then two follow-ups in its thread
    // (one with emoji, one asking again with choices).
    Message supplies = notice(classroom, "현장 체험 학습 준비물",
                          "준비물 목록과 동의서를 확인해 주세요: "
                          "https://school.example.kr/notice/2026/fieldtrip/preparationlistandpermissionform?class=3-2",
                          start - hours(4));
    // Saved back because both follow-ups need its id as their parent and their thread.
    supplies = addMessage(supplies);
    Message bus = notice(classroom, "", "버스는 8시 50분에 출발합니다. 늦지 않게 와 주세요 😀👍🏽🇰🇷", start - hours(3));
    bus.title.reset();
    bus.parentMessageId = supplies.id;
    // The same value as supplies.threadId, because addMessage made the thread id equal to the
    // message id.
    bus.threadId = supplies.id;
    addMessage(bus);
    // Both follow-ups have the thread root as their parent, so the ask does not hang under the bus
    // notice.
    Message medicine = notice(classroom, "", "멀미약이 필요한 학생이 있나요?", start - hours(2));
    medicine.title.reset();
    medicine.kind = "ask";
    medicine.choices = std::vector<std::string>{"필요해요", "괜찮아요"};
    medicine.expiresAt = start + hours(20);
    medicine.parentMessageId = supplies.id;
    medicine.threadId = supplies.id;
    addMessage(medicine);

    // Runs after every message is stored, and looks the question up again because changing the
    // local copy would not reach state. front() is whichever classroom subscription addMessage
    // listed first, which follows the iteration order of state.subscriptions. The empty check
    // covers a channel with no subscribers.
    withState([&](State& state) {
        if (Message* asked = state.message(question.id); asked && !asked->deliveries.empty()) {
            asked->deliveries.front().readAt = start - hours(5);
            // The first field holds the chosen choice and the second the free text; the third is
            // the reply time.
            asked->deliveries.front().reply = Reply{std::string("수요일"), std::nullopt, start - hours(4), std::nullopt, std::nullopt};
        }
        // Replaces any existing house ads and announcements with one entry each.
        state.houseAds = nlohmann::json::array({{{"id", "ad-1"},
                                                 {"title", "펠리모 콘솔"},
                                                 {"subtitle", "내 채널을 만들어 소식을 보내 보세요"},
                                                 {"icon", "megaphone"},
                                                 {"label", "새 기능"},
                                                 {"action_type", "open_url"},
                                                 {"action_value", "https://pelimo.app/console"}}});
        state.announcements = nlohmann::json::array({{{"id", "ann-1"},
                                                      {"kind", "sheet"},
                                                      {"severity", "info"},
                                                      {"title", "서비스 점검 안내"},
                                                      {"body", "이번 주 일요일 새벽 2시부터 4시까지 점검합니다."}}});
        // Sets the state-wide flag; the three code-only channels keep enrollsNewDevices set to
        // false.
        state.enrollNewDevices = true;
    });

    // The update feed the app checks (script/run points PELIMO_UPDATE_FEED here): a newer release,
    // so the update banner can be seen.
    serveStatic("/download/latest.json",
                nlohmann::json{{"version", "2.0.0"},
                               {"build", 999999},
                               {"url", "https://pelimo.app/download"},
                               {"notes", "스탠드인 서비스가 보여 주는 예시 업데이트입니다."}}
                    .dump(),
                "application/json");
}

// Runs the whole demo seed first, then adds the console cases on top. Every unanswered ask gets an
// answer, and the classroom gains three members, a release request, a photo in State::media, a
// follow-up sent to one subscriber and three scheduled sends. This must run before start(), which
// rewrites mediaPlaceholder addresses only once. If the classroom code is not found, the method
// returns after the answers.
void Service::seedConsole(const std::string& consolePassword)
{
    seedDemo(consolePassword);
    // Read after seedDemo, so this instant is slightly later than seedDemo's own start.
    const Instant start = now();
    // Answers the operator has not looked at: the class's question and the family's dinner.
    withState([&](State& state) {
        // Covers every ask, including the club vote and the threaded medicine question. Deliveries
        // that already have a reply, such as the question's first one, are skipped. With choices
        // the answer is the last choice, so the question's second delivery gets its third choice
        // and the medicine deliveries get their second. Without choices, both dinner deliveries
        // get the fixed text.
        for (Message& message : state.messages) {
            if (message.kind != "ask")
                continue;
            for (Delivery& delivery : message.deliveries) {
                if (delivery.reply)
                    continue;
                delivery.readAt = start - minutes(20);
                if (message.choices)
                    delivery.reply = Reply{message.choices->back(), std::nullopt, start - minutes(15), std::nullopt, std::nullopt};
                else
                    delivery.reply = Reply{std::nullopt, std::string("김치찌개 어때요?"), start - minutes(10), std::nullopt, std::nullopt};
            }
        }
    });

    // The class channel's console paths: members of every kind, a release request, images, a
    // follow-up question and scheduled messages that wait or failed.
    std::optional<Channel> classroom;
    // The Channel is copied out while the lock is held, because a pointer into state.channels can
    // be relied on only under the lock.
    withState([&](State& state) {
        if (const Channel* channel = state.channelByCode("CLASS32"))
            classroom = *channel;
    });
    if (!classroom)
        return;
    // Three more classroom members for the console: one with a display name and a note, one with
    // an emptied name and push turned off, and one device with neither a name nor an identifier.
    const Device hajun = addDevice("android", "하준 아빠의 Galaxy");
    Subscription noted = subscribe(hajun.id, classroom->id, std::string("하준"));
    const Device quiet = addDevice("ios", "서연 엄마의 iPhone");
    Subscription emptyName = subscribe(quiet.id, classroom->id, std::string("서연"));
    const Device anonymous = addDevice("ios");
    // An identifier-less subscription, which the optional mode permits; this device also files the
    // release request below.
    Subscription nameless = subscribe(anonymous.id, classroom->id, std::nullopt);
    withState([&](State& state) {
        // Changed through the stored map, because noted, emptyName and nameless are copies.
        auto& withNote = state.subscriptions[noted.id];
        withNote.ownerDisplayName = "하준 아빠";
        withNote.ownerNote = "회비 담당";
        withNote.createdAt = start - hours(2);
        // An empty string rather than an unset value, which sets this member apart from the
        // nameless one.
        state.subscriptions[emptyName.id].ownerDisplayName = "";
        state.subscriptions[emptyName.id].pushEnabled = false;
        state.subscriptions[nameless.id].createdAt = start - minutes(40);
        // Another device asks for the identifier 하준 holds.
        ReleaseRequest request;
        request.id = state.newId("rel");
        request.channelId = classroom->id;
        // The identifier the noted subscription holds, so the anonymous device asks for an
        // identifier that is already taken.
        request.externalId = "하준";
        request.platform = "ios";
        request.requesterDeviceId = anonymous.id;
        request.createdAt = start - minutes(25);
        // Its id comes from the same counter as every other record.
        state.releaseRequests[request.id] = request;
        // The key matches the path after /media/ in the photo message's image address.
        state.media["class-photo.jpg"] = seedPhoto();
    });

    Message photo = notice(*classroom, "오늘의 활동 사진", "미술 시간에 만든 작품입니다.", start - hours(3));
    // Prefixed with mediaPlaceholder, so that start() can replace the prefix with baseUrl() once
    // the port is bound.
    photo.image = std::string(mediaPlaceholder) + "/media/class-photo.jpg";
    // Fans out to the five classroom subscriptions that now exist: the two demo members and the
    // three added above.
    addMessage(photo);
    // Each match overwrites the previous one, so the last classroom ask in state.messages order
    // wins. After seedDemo that is the medicine question, so the follow-up hangs under it, inside
    // the supplies thread.
    Message question;
    withState([&](State& state) {
        for (const Message& message : state.messages)
            if (message.channelId == classroom->id && message.kind == "ask")
                question = message;
    });
    if (!question.id.empty()) {
        Message followUp = notice(*classroom, "상담 시간 확인", "수요일 오후 4시 괜찮으신가요?", start - minutes(5));
        followUp.kind = "ask";
        followUp.choices = std::vector<std::string>{"네", "다른 시간"};
        followUp.parentMessageId = question.id;
        followUp.threadId = question.threadId;
        // Because deliveries is filled before addMessage, the message does not fan out: it reaches
        // only the subscription of the found question's first delivery.
        followUp.target = "subs";
        if (!question.deliveries.empty())
            followUp.deliveries = {Delivery::to(question.deliveries.front().subscriptionId)};
        addMessage(followUp);
    }

    withState([&](State& state) {
        // Builds the payload of a scheduled send and stores it with its time, status and reason;
        // every ask gets the same two fixed choices.
        auto scheduled = [&](std::string kind, std::optional<std::string> title, std::string body, Instant at,
                             std::string status, std::optional<std::string> reason) {
            nlohmann::json send = {{"to", "broadcast"}, {"kind", kind}, {"body", body}};
            if (title)
                send["title"] = *title;
            if (kind == "ask")
                send["choices"] = {"참석", "불참"};
            ScheduledMessage message{state.newId("sch"), classroom->id, send, at, std::move(status), std::move(reason)};
            state.scheduled[message.id] = message;
        };
        // One send still waiting fourteen hours ahead and two failed sends in the past, each with
        // its own reason code.
        scheduled("notify", std::string("준비물 안내"), "내일 색연필을 챙겨 주세요.", start + hours(14), "scheduled", std::nullopt);
        scheduled("ask", std::nullopt, "운동회 참석 여부를 알려 주세요.", start - hours(1), "failed", std::string("quota_exceeded"));
        scheduled("notify", std::string("방학 안내"), "방학식은 금요일입니다.", start - hours(26), "failed", std::string("no_recipients"));
    });
}

// Builds its own account and one channel with the given number of member devices, then adds a
// question that every other member answers, and returns the channel id. Devices and subscriptions
// are written directly inside one withState call, so the whole population is added under a single
// lock. When members is zero or negative, the question has no deliveries.
std::string Service::seedLarge(int members, const std::string& consolePassword)
{
    const Instant start = now();
    const ConsoleAccount owner = addAccount("large@pelimo.app", consolePassword, false);
    Channel school;
    school.name = "전교생 알림";
    school.subscribeCode = "SCHOOL1";
    school.ownerAccountId = owner.id;
    school = addChannel(school);
    withState([&](State& state) {
        for (int i = 0; i < members; ++i) {
            Device device;
            device.id = state.newId("dev");
            device.token = state.newId("tok");
            // Platforms alternate, starting with iOS at index 0. The identity reuses the device id
            // and the token is a plain "tok" id, unlike the ones addDevice builds.
            device.platform = i % 2 == 0 ? "ios" : "android";
            device.identityId = device.id;
            device.createdAt = start - hours(48);
            state.devices[device.id] = device;
            Subscription subscription;
            subscription.id = state.newId("sub");
            subscription.channelId = school.id;
            subscription.deviceId = device.id;
            // Display names count from 1, and creation times step one second per member.
            subscription.ownerDisplayName = "학생 " + std::to_string(i + 1);
            subscription.createdAt = start - hours(48) + std::chrono::seconds(i);
            state.subscriptions[subscription.id] = subscription;
        }
    });
    Message question = notice(school, "체험 학습 장소", "가고 싶은 곳을 골라 주세요.", start - hours(1));
    question.kind = "ask";
    question.choices = std::vector<std::string>{"과학관", "미술관"};
    question.expiresAt = start + hours(24);
    // addMessage gives one delivery per subscription, so the question has as many deliveries as
    // there are members.
    question = addMessage(question);
    withState([&](State& state) {
        Message* asked = state.message(question.id);
        // Only even-indexed deliveries are answered: indexes divisible by 4 pick the first choice
        // and the others the second. For members = 6, deliveries 0, 2 and 4 get replies (first,
        // second, first) and three stay open. Delivery order follows the iteration order of
        // state.subscriptions, not the member numbers.
        for (std::size_t i = 0; asked && i < asked->deliveries.size(); i += 2)
            asked->deliveries[i].reply = Reply{(*question.choices)[i % 4 == 0 ? 0 : 1], std::nullopt, start - minutes(30),
                                               std::nullopt, std::nullopt};
    });
    return school.id;
}

} // namespace pelimo::standin

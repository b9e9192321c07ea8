#include "tools/rates/book/service_error.h"

namespace rates {

std::string ServiceError::ErrMsg() const {
    switch (kind) {
        case ServiceErrorKind::MissingParameter:
            return "缺少参数 " + subject;
        case ServiceErrorKind::RepeatedParameter:
            return "参数 " + subject + " 只能出现一次";
        case ServiceErrorKind::UnknownCurrency:
            return subject + " 不是已知的货币代码";
        case ServiceErrorKind::UnsupportedCurrency:
            return "暂不支持货币 " + subject + "：没有它的参考汇率";
        case ServiceErrorKind::AmountNotDecimal:
            return "金额必须是十进制数字，例如 100 或 12.5";
        case ServiceErrorKind::AmountNegative:
            return "金额不能为负数";
        case ServiceErrorKind::AmountTooLarge:
            return "金额超出范围：整数部分最多 15 位";
        case ServiceErrorKind::MalformedRequest:
            return "请求格式错误";
        case ServiceErrorKind::NotFound:
            return "找不到请求的地址";
        case ServiceErrorKind::RequestTooLarge:
            return "请求过长";
        case ServiceErrorKind::InternalError:
            return "服务器内部错误";
        case ServiceErrorKind::RequestTimeout:
            return "请求发送超时";
        case ServiceErrorKind::MalformedDate:
            return "日期必须写成 YYYY-MM-DD，例如 2015-04-22";
        case ServiceErrorKind::DateBeforeRates:
            return "没有这一天的参考汇率：汇率从 " + subject + " 开始";
        case ServiceErrorKind::NoRateOnDate:
            return "货币 " + subject + " 在 " + day + " 没有参考汇率";
    }
    return "未知错误";
}

}  // namespace rates
